/*
 * Parses a compiled dialog resource in one forward pass, since its strings have variable length
 * and no field after them has a fixed offset. A cursor object keeps the position and a failure
 * flag that is never cleared. Reads that do not fit return zero, so the parsing code can carry on
 * and judge the whole result once at the end.
 */
#include "tests/wine/support/dialog_template.h"

#include <cstring>

namespace wine_support {

namespace {

// Reads the template's little-endian fields in order, failing (not reading
// past the end) when the resource is shorter than its own contents say.
class Reader {
public:
    Reader(const unsigned char* data, size_t size) : data(data), size(size) {}

    bool ok() const { return good; }

    template <typename T>
    T Get() {
        T value{};
        // On a short resource the position stays put and the caller gets zero; only the flag tells
        // this from a real zero.
        if (at + sizeof(T) > size) {
            good = false;
            return value;
        }
        std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    // Rounds up, counted from the start of the resource: with a boundary of 4, offset 30 becomes
    // 32 and 32 stays.
    void AlignTo(size_t boundary) { at = (at + boundary - 1) / boundary * boundary; }

    // A zero-ended UTF-16 string, kept as its ASCII characters.
    std::string Text() {
        std::string text;
        for (WORD c = Get<WORD>(); good && c != 0; c = Get<WORD>()) text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    }
    // A name that is either 0 (none), 0xFFFF and a number, or a string.
    void NameOrNumber(std::string& name, std::optional<WORD>& number) {
        const WORD first = Get<WORD>();
        if (first == 0xFFFF) {
            number = Get<WORD>();
        } else if (first != 0) {
            // The word just read was the string's first character, so step back and let Text read
            // it again.
            at -= sizeof(WORD);
            name = Text();
        }
    }

private:
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    bool good = true;
};

std::string PredefinedClass(WORD atom) {
    switch (atom) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return "#" + std::to_string(atom);
    }
}

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(HMODULE module, int id) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    if (!found) return std::nullopt;
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    if (!data) return std::nullopt;
    Reader in(data, SizeofResource(module, found));

    DialogTemplate dialog;
    dialog.style = in.Get<DWORD>();
    in.Get<DWORD>();  // extended style
    const WORD count = in.Get<WORD>();
    dialog.x = in.Get<short>();
    dialog.y = in.Get<short>();
    dialog.width = in.Get<short>();
    dialog.height = in.Get<short>();
    std::string unusedName;
    std::optional<WORD> unusedNumber;
    in.NameOrNumber(unusedName, unusedNumber);  // menu
    in.NameOrNumber(unusedName, unusedNumber);  // class
    dialog.caption = in.Text();
    // The font fields exist only with this style. Reading them without it would swallow the start
    // of the first item.
    if (dialog.style & DS_SETFONT) {
        in.Get<WORD>();  // point size
        in.Text();       // face
    }
    // Checking the reader here keeps a wrong count from adding up to 65535 empty items.
    for (WORD i = 0; i < count && in.ok(); ++i) {
        // Items start on 4-byte boundaries, while the strings and extra data before them can end
        // anywhere.
        in.AlignTo(4);
        TemplateItem item;
        item.style = in.Get<DWORD>();
        in.Get<DWORD>();  // extended style
        item.x = in.Get<short>();
        item.y = in.Get<short>();
        item.width = in.Get<short>();
        item.height = in.Get<short>();
        // Going through short turns 0xFFFF into -1 instead of 65535.
        item.id = static_cast<short>(in.Get<WORD>());
        std::optional<WORD> classAtom;
        in.NameOrNumber(item.className, classAtom);
        if (classAtom) item.className = PredefinedClass(*classAtom);
        in.NameOrNumber(item.text, item.textResource);
        const WORD extra = in.Get<WORD>();
        // The creation data is skipped, but its bytes must be consumed to reach the next item.
        for (WORD b = 0; b < extra; ++b) in.Get<unsigned char>();
        dialog.items.push_back(item);
    }
    // All or nothing: items already read are dropped if any field ran past the end.
    if (!in.ok()) return std::nullopt;
    return dialog;
}

}  // namespace wine_support

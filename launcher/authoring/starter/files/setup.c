/* The installer of Example Product, a starter to make your own from.
 *
 * The disc's launcher, Tapstart, starts it when the product is not installed
 * (no registry value below). It copies the product beside it on the disc to
 * the Program Files folder, then writes the registry value by which the
 * launcher knows the product is installed: the full path of the product's
 * program. The launcher shows its splash picture from then on.
 *
 * Build with MinGW-w64 (two lines, in this folder):
 *   i686-w64-mingw32-windres setup.rc -O coff -o setup.res
 *   i686-w64-mingw32-gcc -Os -s -mwindows -o install/setup.exe setup.c setup.res -ladvapi32
 *
 * Its manifest asks for an administrator: on Windows Vista and later Program
 * Files and HKEY_USERS\.DEFAULT need one, so Windows asks the user's consent
 * before it runs (the launcher starts it through the shell for that).
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

/* Keep these in step with disc.toml: registry_key and value_name. */
#define REGISTRY_KEY ".DEFAULT\\Software\\Example Maker\\Example Product"
#define VALUE_NAME "ProgramPath"
/* The product's program, beside this installer on the disc, and the folder
   below Program Files it goes to. */
#define PRODUCT_FILE "Example.exe"
#define PRODUCT_FOLDER "Example Product"
#define CAPTION "Example Product Setup"

/* The launcher reads the value into 256 bytes, its terminating NUL included. */
#define LONGEST_PATH 254

static void Tell(const char *text, UINT icon)
{
    MessageBoxA(NULL, text, CAPTION, MB_OK | icon | MB_SETFOREGROUND);
}

/* A launcher may start the product's path unquoted: Windows then tries each
   space in turn, and a program at a shorter part of the path ("C:\Program"
   or "C:\Program.exe" for "C:\Program Files\...") would start instead. */
static int ShadowedBy(const char *path, char *shadow, size_t size)
{
    const char *space;
    for (space = strchr(path, ' '); space; space = strchr(space + 1, ' ')) {
        int pass;
        for (pass = 0; pass < 2; ++pass) {
            DWORD attributes;
            _snprintf(shadow, size, "%.*s%s", (int)(space - path), path, pass ? ".exe" : "");
            shadow[size - 1] = '\0';
            attributes = GetFileAttributesA(shadow);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;
        }
    }
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show)
{
    char source[MAX_PATH], folder[MAX_PATH], program[MAX_PATH + 32], shadow[MAX_PATH], text[1024];
    char *slash;
    DWORD length, error;
    HKEY key;
    LONG result;
    (void)instance; (void)previous; (void)arguments; (void)show;

    /* The product lies beside this program on the disc. */
    length = GetModuleFileNameA(NULL, source, MAX_PATH);
    slash = length && length < MAX_PATH ? strrchr(source, '\\') : NULL;
    if (!slash) {
        Tell("The installer could not find its own folder.", MB_ICONWARNING);
        return 1;
    }
    strcpy(slash + 1, PRODUCT_FILE);

    length = GetEnvironmentVariableA("ProgramFiles", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) strcpy(folder, "C:\\Program Files");
    _snprintf(program, sizeof program, "%s\\%s\\%s", folder, PRODUCT_FOLDER, PRODUCT_FILE);
    program[sizeof program - 1] = '\0';
    if (strlen(program) > LONGEST_PATH) {
        _snprintf(text, sizeof text, "The product's path would be longer than the launcher can read:\n%s", program);
        Tell(text, MB_ICONWARNING);
        return 1;
    }
    if (ShadowedBy(program, shadow, sizeof shadow)) {
        _snprintf(text, sizeof text, "The file %s would start instead of %s. Move it away and run the installer again.",
                  shadow, program);
        Tell(text, MB_ICONWARNING);
        return 1;
    }

    strcat(folder, "\\" PRODUCT_FOLDER);
    if (!CreateDirectoryA(folder, NULL) && (error = GetLastError()) != ERROR_ALREADY_EXISTS) {
        _snprintf(text, sizeof text, "The installer could not make the folder %s (error %lu). Run it as an administrator.",
                  folder, error);
        Tell(text, MB_ICONWARNING);
        return 1;
    }
    if (!CopyFileA(source, program, FALSE)) {
        error = GetLastError();
        /* A running product keeps its file from being replaced. */
        _snprintf(text, sizeof text, "The installer could not copy %s to %s (error %lu). Close the product if it runs, "
                  "or run the installer as an administrator.", source, program, error);
        Tell(text, MB_ICONWARNING);
        return 1;
    }

    /* Last, once the product is in place: from now on the launcher takes it
       as installed. Below HKEY_USERS\.DEFAULT this needs an administrator
       on Windows Vista and later. */
    result = RegCreateKeyExA(HKEY_USERS, REGISTRY_KEY, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL);
    if (result == ERROR_SUCCESS) {
        result = RegSetValueExA(key, VALUE_NAME, 0, REG_SZ, (const BYTE *)program, (DWORD)strlen(program) + 1);
        RegCloseKey(key);
    }
    if (result != ERROR_SUCCESS) {
        _snprintf(text, sizeof text, "The installer copied the product but could not record it in HKEY_USERS\\%s "
                  "(error %ld).%s", REGISTRY_KEY, result,
                  result == ERROR_ACCESS_DENIED ? " Run it as an administrator." : "");
        Tell(text, MB_ICONWARNING);
        return 1;
    }

    _snprintf(text, sizeof text, "Example Product is installed:\n%s\n\nStart the disc again to start it.", program);
    text[sizeof text - 1] = '\0';
    Tell(text, MB_ICONINFORMATION);
    return 0;
}

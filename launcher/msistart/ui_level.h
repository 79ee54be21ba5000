/* Whether msiexec's arguments ask for no user interface at all: /q, /qn and
 * their end-dialog variants (/qn+, /qn-), and /quiet, with "/" or "-", in any
 * case; the last user-interface option counts, as for msiexec. Text inside
 * quotes (a property's value) is no option. Plain C, shared by the package
 * starter, which starts such an installation elevated itself, and by the
 * check, which foretells what Windows does with it. */
#ifndef MSISTART_UI_LEVEL_H
#define MSISTART_UI_LEVEL_H

static int MsiUiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

/* 1 for no user interface, 0 for any other level named, -1 for none named. */
static int MsiUiOption(const char *word, unsigned long length)
{
    unsigned long i;
    char name[9];
    if (length < 2 || (word[0] != '/' && word[0] != '-')) return -1;
    if (length - 1 >= sizeof name) return -1;
    for (i = 1; i < length; ++i) name[i - 1] = (char)MsiUiLower(word[i]);
    name[length - 1] = '\0';
    if (name[0] == 'p' && name[1] == 'a' && name[2] == 's' && name[3] == 's' && name[4] == 'i' && name[5] == 'v' &&
        name[6] == 'e' && name[7] == '\0')
        return 0;
    if (name[0] != 'q') return -1;
    if (name[1] == '\0') return 1;
    if (name[1] == 'u' && name[2] == 'i' && name[3] == 'e' && name[4] == 't' && name[5] == '\0') return 1;
    if (name[1] == 'n') return name[2] == '\0' || ((name[2] == '+' || name[2] == '-') && name[3] == '\0') ? 1 : -1;
    if (name[1] == 'b' || name[1] == 'r' || name[1] == 'f') return 0;
    return -1;
}

static int MsiSilent(const char *arguments)
{
    int silent = 0, quoted = 0;
    const char *at = arguments, *word = 0;
    for (;; ++at) {
        const char c = *at;
        if (c == '"') quoted = !quoted;
        if (c == '\0' || (!quoted && (c == ' ' || c == '\t'))) {
            if (word) {
                const int level = MsiUiOption(word, (unsigned long)(at - word));
                if (level >= 0) silent = level;
                word = 0;
            }
            if (c == '\0') break;
        } else if (!word) {
            word = at; /* a word that begins with a quote is no option */
        }
    }
    return silent;
}

#endif

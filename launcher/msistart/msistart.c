/* The disc's starter for an installer package (.msi).
 *
 * A package is not a program, so the launcher cannot start it by its
 * command line. The disc kit puts this program beside it and writes its
 * line 3 as
 *     msistart.exe PACKAGE [ARGUMENTS]
 * with PACKAGE relative to this program's folder (quoted when it holds a
 * space). It opens the package with the system's Windows Installer, given by
 * its full path in the system folder so that no msiexec.exe on the disc or
 * in the current folder can stand in for it, passes ARGUMENTS on unchanged,
 * and ends without waiting. With a user interface, the Windows Installer
 * asks for consent itself when a package installs for the whole machine, so
 * this program asks for no elevation (its manifest). With none (/qn,
 * /quiet) the Windows Installer asks nothing and a package that needs
 * elevation fails for a user who is not elevated: on Windows Vista and later
 * this program then starts msiexec.exe through the shell's elevated start,
 * so the user sees one consent prompt naming Windows Installer. Declined, it
 * ends quietly.
 */
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "ui_level.h"

#define CAPTION "Installer"

/* The longest command line the system takes, with its NUL. */
#define COMMAND_LINE_SIZE 32768

static void Tell(const char *text)
{
    MessageBoxA(NULL, text, CAPTION, MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
}

static int IsBlank(char c) { return c == ' ' || c == '\t'; }

/* Past one word of a command line: quoted up to the next quote, or up to a
   blank. Quote and blank bytes never stand inside a multi-byte character of
   any ANSI code page, so a byte scan is safe. */
static const char *WordEnd(const char *at, const char **start, size_t *length)
{
    if (*at == '"') {
        const char *close = strchr(at + 1, '"');
        *start = at + 1;
        *length = close ? (size_t)(close - at - 1) : strlen(at + 1);
        return close ? close + 1 : at + 1 + *length;
    }
    *start = at;
    while (*at && !IsBlank(*at)) ++at;
    *length = (size_t)(at - *start);
    return at;
}

static const char *SkipBlanks(const char *at)
{
    while (IsBlank(*at)) ++at;
    return at;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR ignored, int show)
{
    char package[MAX_PATH], system[MAX_PATH], text[1024], commandLine[COMMAND_LINE_SIZE];
    const char *at, *name, *arguments;
    size_t nameLength, used;
    char *slash;
    DWORD length, attributes;
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    (void)instance; (void)previous; (void)ignored; (void)show;

    /* This program's own name, then the package's, then its arguments. */
    at = WordEnd(SkipBlanks(GetCommandLineA()), &name, &nameLength);
    at = WordEnd(SkipBlanks(at), &name, &nameLength);
    arguments = SkipBlanks(at);
    if (nameLength == 0) {
        Tell("No installer package is named: this program is started as msistart.exe PACKAGE [ARGUMENTS].");
        return 2;
    }

    /* The package lies beside this program. */
    length = GetModuleFileNameA(NULL, package, MAX_PATH);
    slash = length && length < MAX_PATH ? strrchr(package, '\\') : NULL;
    if (!slash || (size_t)(slash + 1 - package) + nameLength >= MAX_PATH) {
        Tell("The installer package's path is too long to open.");
        return 1;
    }
    memcpy(slash + 1, name, nameLength);
    slash[1 + nameLength] = '\0';
    attributes = GetFileAttributesA(package);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        wsprintfA(text, "The installer package %s is not there. Please make sure the CD is inserted in the CD-ROM drive.",
                  package);
        Tell(text);
        return 1;
    }

    length = GetSystemDirectoryA(system, MAX_PATH - 16);
    if (length == 0 || length >= MAX_PATH - 16) {
        Tell("The system folder, which holds the Windows Installer, cannot be found.");
        return 1;
    }
    strcat(system, "\\msiexec.exe");

    used = strlen(system) + strlen(package) + strlen(arguments) + 16;
    if (used >= sizeof commandLine) {
        Tell("The installer package's arguments are too long for a command line.");
        return 1;
    }
    strcpy(commandLine, "\"");
    strcat(commandLine, system);
    strcat(commandLine, "\" /i \"");
    strcat(commandLine, package);
    strcat(commandLine, "\"");
    if (*arguments) {
        strcat(commandLine, " ");
        strcat(commandLine, arguments);
    }

    /* Windows Vista (6.0) and later know elevation; XP's "runas" would ask
       which account to use instead. */
    if (MsiSilent(arguments) && LOBYTE(LOWORD(GetVersion())) >= 6) {
        SHELLEXECUTEINFOA shell;
        memset(&shell, 0, sizeof shell);
        shell.cbSize = sizeof shell;
        shell.fMask = SEE_MASK_NOASYNC;
        shell.lpVerb = "runas";
        shell.lpFile = system;
        /* The command line without the program's own quoted name. */
        shell.lpParameters = commandLine + strlen(system) + 3;
        shell.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExA(&shell)) return 0;
        if (GetLastError() == ERROR_CANCELLED) return (int)ERROR_CANCELLED; /* the user said No */
        wsprintfA(text, "The Windows Installer (%s) could not be started (error %lu) to open %s.", system,
                  GetLastError(), package);
        Tell(text);
        return 1;
    }

    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(system, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        wsprintfA(text, "The Windows Installer (%s) could not be started (error %lu) to open %s.", system,
                  GetLastError(), package);
        Tell(text);
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

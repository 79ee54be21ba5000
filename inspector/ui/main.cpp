/*
 * Hands the process's instance to RunApplication and ends with its result.
 */
#include <windows.h>

#include "platform/app/application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunApplication(instance); }

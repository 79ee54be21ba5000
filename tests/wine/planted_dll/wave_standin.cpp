// A multimedia library with the two wave-output calls the inspector makes:
// two devices, the first refusing its capabilities, the second named
// "Stand-in Wave Out". Lets a test see that the library it names is the one
// whose calls are answered.

// Declared here as exported, not as imported from the system library.
#define _WINMM_
#include <windows.h>
#include <mmsystem.h>

#include <cstring>

extern "C" __declspec(dllexport) UINT WINAPI waveOutGetNumDevs() { return 2; }

extern "C" __declspec(dllexport) MMRESULT WINAPI waveOutGetDevCapsA(UINT_PTR index, LPWAVEOUTCAPSA caps, UINT size) {
    if (index != 1 || !caps || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, size);
    lstrcpynA(caps->szPname, "Stand-in Wave Out", MAXPNAMELEN);
    return MMSYSERR_NOERROR;
}

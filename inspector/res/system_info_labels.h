#pragma once
// The System Info page's labels, shown by its template and written by the
// saved report before each value. Used by the resource script, so plain
// string macros only.

#define LABEL_PROCESSOR_TYPE "CPU Type:"
#define LABEL_PROCESSOR_SPEED "CPU Speed:"
#define LABEL_MMX_SUPPORT "MMX Technology:"
#define LABEL_HARD_DRIVES "Hard Drives:"
#define LABEL_CDROM_DRIVES "CDROM Drives:"
#define LABEL_DISPLAY "Display:"
#define LABEL_AUDIO_DEVICE "Audio Device:"
#define LABEL_PHYSICAL_MEMORY "Physical Memory:"
#define LABEL_OPERATING_SYSTEM "Operating System:"

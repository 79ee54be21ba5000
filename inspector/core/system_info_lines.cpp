/*
 * Holds the constant table that ties each report line's label and control to its SystemReport
 * field and its reader. Two adapters give readers with different parameters the one signature the
 * table stores, each picking the source its reader needs.
 */
#include "inspector/core/system_info_lines.h"

#include "inspector/core/processor_info.h"
#include "inspector/core/report_readers.h"
#include "inspector/res/resource.h"
#include "inspector/res/system_info_labels.h"

namespace {

void ReadProcessor(ReportPage& page, const ReportSources& sources) { ReadProcessorInfo(page, sources.cpuLibrary); }

// The reader is a template argument, so each instance is a plain function whose address fits the
// table.
template <void (*reader)(ReportPage&, const SystemQueries&)>
void FromQueries(ReportPage& page, const ReportSources& sources) {
    reader(page, sources.queries);
}

// Either pointer in a row may be null, so callers test value and read before using them.
constexpr SystemInfoLine lines[] = {
    // One reader for the processor's three lines.
    {LABEL_PROCESSOR_TYPE, IDC_PROCESSOR_TYPE, &SystemReport::processorType, ReadProcessor},
    {LABEL_PROCESSOR_SPEED, IDC_PROCESSOR_SPEED, &SystemReport::processorSpeed, nullptr},
    {LABEL_MMX_SUPPORT, IDC_MMX_SUPPORT, &SystemReport::mmxSupport, nullptr},
    {LABEL_HARD_DRIVES, IDC_HARD_DRIVES, nullptr, FromQueries<ReadHardDrives>},
    {LABEL_CDROM_DRIVES, IDC_CDROM_DRIVES, &SystemReport::cdromDrives, FromQueries<ReadCdromDrives>},
    {LABEL_DISPLAY, IDC_DISPLAY, &SystemReport::display, FromQueries<ReadDisplayMode>},
    {LABEL_AUDIO_DEVICE, IDC_AUDIO_DEVICE, &SystemReport::audioDevice, FromQueries<ReadAudioDevice>},
    {LABEL_PHYSICAL_MEMORY, IDC_PHYSICAL_MEMORY, &SystemReport::physicalMemory, FromQueries<ReadPhysicalMemory>},
    {LABEL_OPERATING_SYSTEM, IDC_OPERATING_SYSTEM, &SystemReport::operatingSystem, FromQueries<ReadOperatingSystem>},
};

}  // namespace

std::span<const SystemInfoLine> SystemInfoLines() { return lines; }

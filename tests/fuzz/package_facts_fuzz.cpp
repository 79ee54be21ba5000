// An installer package from any bytes: libmsi reads it in the check's
// bounded child process, whose answer the check parses; neither may hang,
// crash the check or make it believe what the bytes did not say. The same
// bytes as a child's answer and as msiexec's arguments.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/check/elevation.h"
#include "launcher/authoring/check/package_facts.h"
#include "platform/files/descriptor_posix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Descriptor fd(memfd_create("package", MFD_CLOEXEC));
    if (fd && WriteAll(fd.Get(), bytes.data(), bytes.size())) {
        const PackageFacts facts = ReadPackageFacts(fd.Get());
        PackageElevation(facts, "/qb");
    }
    const PackageFacts answered = ParsePackageAnswer(bytes);
    if (answered.read && answered.why.size() > 0) __builtin_trap();  // read, yet with a reason it was not
    PackageElevation(answered, bytes);
    return 0;
}

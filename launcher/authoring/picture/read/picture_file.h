#pragma once
// A picture file's bytes, read only when it is a regular file of at most
// maxPictureFileBytes: a device (/dev/zero) would read without end and a
// FIFO would wait for a writer (host builds only).

#include <string>
#include <vector>

// False with the reason, in words an author understands.
bool ReadPictureFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error);

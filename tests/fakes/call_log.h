#pragma once
// One list of the calls several fakes were asked, in the order they came, so
// a test can check the order across services.

#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

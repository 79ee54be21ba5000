#pragma once
// Real input for a program under test: the kit's own (the walk's), under the
// tests' name.

#include "launcher/authoring/walk/desktop/input_win32.h"

namespace wine_support {

using namespace desktop;

}  // namespace wine_support

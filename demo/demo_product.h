#pragma once
// What the demo installer and the demo product agree on: where the product
// goes and the name of the marker it holds while it runs.

// The folder on the Windows drive; its name has a space in it, as installed
// products' folders usually do.
inline constexpr const char* demoProductFolder = "Demo Product";
// The program file, and the marker named by its name without the extension,
// with the same case.
inline constexpr const char* demoProductFile = "DemoApp.exe";
inline constexpr const char* demoProductMarker = "DemoApp";
// Where the installer finds the product on the disc, below its own folder.
inline constexpr const char* demoProductOnDisc = "product\\DemoApp.exe";

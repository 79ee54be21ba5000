#pragma once

// Registers the common control classes the tab control needs.
void InitTabControls();

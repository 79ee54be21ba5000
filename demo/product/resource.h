#pragma once
// Resource numbers of the demo product.
#define IDD_DEMO_PRODUCT 100
#define IDC_MARKER_STATE 1000

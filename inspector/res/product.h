#pragma once
// The product's own settings that the inspector shows: change them here.
// Used by the resource script, so plain string macros only.

#define PRODUCT_SUPPORT_EMAIL "support@example.com"
#define PRODUCT_SUPPORT_PHONE "(555) 555-0100"
#define PRODUCT_NOTICE "Copyright (C) 1998 Example Software"

// The demo product: one window saying it is a demo, and the running marker
// the launcher looks for, held from start to end.
#include <windows.h>

#include <string>

#include "demo/demo_product.h"
#include "demo/product/resource.h"
#include "platform/app/application.h"
#include "platform/dialogs/dialog.h"
#include "platform/processes/instance_markers.h"

namespace {

class ProductDialog final : public Dialog {
public:
    explicit ProductDialog(std::string markerState) : Dialog(IDD_DEMO_PRODUCT), markerState(std::move(markerState)) {}

protected:
    bool OnInitDialog() override {
        SetDlgItemTextA(Handle(), IDC_MARKER_STATE, markerState.c_str());
        return Dialog::OnInitDialog();
    }

private:
    std::string markerState;
};

class ProductApp final : public Application {
public:
    bool InitInstance() override {
        // The same kind of marker the launcher makes and tests for. Its own
        // test may have made the name exist for a moment (Existed): the
        // handle is held all the same.
        const MarkerResult marker = Win32InstanceMarkers().Create(demoProductMarker);
        const std::string name = std::string("\"") + demoProductMarker + "\"";
        ProductDialog dialog(marker.marker ? "While this window is open it holds its running marker " + name +
                                                 ", a 32-byte read-only file mapping named like its program file."
                                           : "Its running marker " + name +
                                                 " could not be created, so the launcher cannot see it run.");
        SetMainWindow(&dialog);
        dialog.DoModal();
        SetMainWindow(nullptr);
        return false;
    }
};

ProductApp application;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunApplication(instance); }

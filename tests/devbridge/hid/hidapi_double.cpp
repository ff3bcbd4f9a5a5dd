// The hidapi functions the library calls (enumeration only: nodes are opened through the host
// seam), answered by the fake keyboard.
#include <hidapi.h>

#include "fake_hid.h"

using quorvel::devbridge::test::FakeHid;

extern "C" {

int hid_init(void) {
    return FakeHid::Instance().Init();
}

int hid_exit(void) {
    return FakeHid::Instance().Exit();
}

hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    return FakeHid::Instance().Enumerate(vendor_id, product_id);
}

void hid_free_enumeration(hid_device_info* devs) {
    FakeHid::Instance().FreeEnumeration(devs);
}

} // extern "C"

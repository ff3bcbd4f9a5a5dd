// The hidapi functions the library calls, answered by the in-memory keyboard.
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

hid_device* hid_open_path(const char* path) {
    return FakeHid::Instance().Open(path);
}

int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    return FakeHid::Instance().Write(dev, data, length, false);
}

int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
    return FakeHid::Instance().Write(dev, data, length, true);
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
    return FakeHid::Instance().Read(dev, data, length, milliseconds);
}

void hid_close(hid_device* dev) {
    FakeHid::Instance().Close(dev);
}

} // extern "C"

// Unpacking a macro block read back from the keyboard, on arbitrary bytes: only the bytes given may be
// read, and what comes out must be stable: packed again and unpacked, it gives the same records.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "macros/macro_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    // Copied, so that a read past the input is a read past a heap block the sanitizer watches.
    const std::vector<std::uint8_t> block(data, data + size);
    std::vector<MacroRecord> macros;
    const int count = UnpackMacroBlock(block, macros, u"Macro ");
    if (count == MACRO_BLOCK_IMPOSSIBLE) {
        if (!macros.empty()) {
            std::abort();
        }
        return 0;
    }
    if (count < 0 || count > static_cast<int>(MAX_MACROS) || static_cast<std::size_t>(count) != macros.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].MacroId() != i + 1 || macros[i].Name().size() > MACRO_NAME_MAX_CHARS) {
            std::abort();
        }
    }
    // Entries may share bytes, so the packed set can outgrow the 16-bit block size; such a set is
    // refused by the packer and has nothing to compare.
    const BlockSizes sizes = MacroBlockSizes(macros);
    std::vector<std::uint8_t> again(sizes.full);
    if (PackMacroBlock(macros, again, true) != 1) {
        if (sizes.full <= 0xFFFF) {
            std::abort();
        }
        return 0;
    }
    std::vector<MacroRecord> twice;
    if (UnpackMacroBlock(again, twice, u"Macro ") != count || twice != macros) {
        std::abort();
    }
    return 0;
}

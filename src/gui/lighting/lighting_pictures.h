// The lighting panel's pictures, decoded once from the skin folder and kept for the program's life:
// its handlers only swap pictures.
#pragma once

#include <QPixmap>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quorvel::lighting {

class LightingPictures {
public:
    /// Decodes every picture the panel shows (light switch, directions, colour choice, toggles,
    /// tools, slider faces, swatches). A missing or undecodable file leaves its picture blank.
    void Load(const std::filesystem::path& skinFolder);

    /// A picture by file name ("dengdown.bmp"); blank for one that could not be read.
    const QPixmap& Get(std::string_view name);

private:
    std::filesystem::path folder;
    std::map<std::string, QPixmap, std::less<>> pictures;
};

} // namespace quorvel::lighting

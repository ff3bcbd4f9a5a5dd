// The lighting panel's pictures, each decoded from the skin folder when it is first shown and kept for
// the program's life: its handlers only swap pictures.
#pragma once

#include <QPixmap>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quorvel::lighting {

class LightingPictures {
public:
    /// The folder the pictures are read from (forgetting any read from another). Nothing is decoded
    /// yet: of the 62 pictures the panel may show, a start shows a handful.
    void Load(const std::filesystem::path& skinFolder);

    /// A picture by file name ("dengdown.bmp"), decoded at its first use; blank for one that could not
    /// be read.
    const QPixmap& Get(std::string_view name);

private:
    std::filesystem::path folder;
    std::map<std::string, QPixmap, std::less<>> pictures;
};

} // namespace quorvel::lighting

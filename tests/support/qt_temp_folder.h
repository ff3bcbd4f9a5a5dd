#pragma once

// The temporary folder of the tests of Qt code, its paths spelt as Qt spells them; made and removed
// as TempFolder makes and removes it.

#include <QFile>
#include <QString>

#include <filesystem>
#include <string_view>

#include "temp_folder.h"

namespace quorvel::test {

class QtTempFolder {
public:
    explicit QtTempFolder(std::string_view prefix = "quorvel-test", const char* file = __builtin_FILE(),
                          unsigned line = __builtin_LINE())
        : folder(prefix, file, line) {}

    QString path() const { return QFile::decodeName(folder.Path().c_str()); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }
    const std::filesystem::path& Path() const { return folder.Path(); }

private:
    TempFolder folder;
};

} // namespace quorvel::test

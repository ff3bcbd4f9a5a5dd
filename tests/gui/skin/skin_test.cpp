// Checks the generated default skin against the reference lists in this folder: every key and picture
// the program loads exists, rectangles parse and fit, key buttons do not overlap, the mask keeps every
// control, the state pictures differ where buttons use them, and the user-mode template is well formed.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Loads skin INI files and pictures on first use, keeps them in caches for the rest of the run,
// and measures them against plain text lists from a data directory. Rectangles come out of the INI
// text through parseRect and rectOf, and the picture tests then use them to select the pixels they
// compare by mean colour or brightness. The buttons read their look one pixel up and left of their
// own position, so most pixel comparisons go through sourceRect. Helpers turn missing or malformed
// values into empty results, and the tests that use them rely on other tests here to report the
// missing entry itself. Both directories are compiled in as macros, so no path is passed at run
// time.
const QString kSkinDir = QStringLiteral(QUORVEL_SKIN_DIR);
const QString kDataDir = QStringLiteral(SKIN_TEST_DATA_DIR);

// A skin INI file as the profile-string layer reads it: sections and keys compared case-insensitively.
class IniFile {
public:
    // A file that cannot be opened leaves loaded_ false and no sections, so later lookups find
    // nothing instead of failing here. Callers that need the file must check loaded().
    explicit IniFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return;
        }
        loaded_ = true;
        QTextStream in(&f);
        QString section;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
                continue;
            }
            if (line.startsWith('[') && line.endsWith(']')) {
                // Section names are lowered once here, and the lookups lower their argument in the
                // same way. Keys keep their spelling because the tests print them and use them in
                // messages.
                section = line.mid(1, line.size() - 2).trimmed().toLower();
                // Indexing creates the section even if no key follows. A section header that
                // appears twice reuses the same vector, so its keys are added to the earlier ones.
                sections_[section];
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            // The first equals sign splits the line, so a value may itself contain one: "a=b=c"
            // gives key "a" and value "b=c". A line with no equals sign, or with nothing before
            // it, is dropped.
            if (eq > 0) {
                sections_[section].emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
            }
        }
    }

    bool loaded() const { return loaded_; }

    // Entries stay in file order and the search stops at the first match, so the first of two
    // duplicate keys wins. An absent key gives nullopt, while a key with nothing after the equals
    // sign gives an empty string.
    std::optional<QString> value(const QString& section, const QString& key) const {
        const auto s = sections_.find(section.toLower());
        if (s == sections_.end()) {
            return std::nullopt;
        }
        for (const auto& [k, v] : s->second) {
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                return v;
            }
        }
        return std::nullopt;
    }

    // Returns a reference, so an unknown section needs an object that outlives the call, which is
    // the static empty vector. Unlike value(), this exposes duplicates, and they are checked one
    // by one.
    const std::vector<std::pair<QString, QString>>& entries(const QString& section) const {
        static const std::vector<std::pair<QString, QString>> none;
        const auto s = sections_.find(section.toLower());
        return s == sections_.end() ? none : s->second;
    }

private:
    bool loaded_ = false;
    std::map<QString, std::vector<std::pair<QString, QString>>> sections_;
};

// One line of skin_entries.txt. The kind is what the tests use to select groups of controls, such
// as "key", "button" or "frame", and it is compared exactly, including case.
struct Entry {
    QString file;
    QString section;
    QString key;
    QString kind;
};

// One line of keyboard.txt. The code decides the INI key name through rowOfCode, and ledIndex is
// the key under which the user-mode template stores the colour of that button.
struct KeyButton {
    int position;
    int controlId;
    int code;
    int ledIndex;
    QString name;
};

QStringList dataLines(const QString& name) {
    QFile f(kDataDir + "/" + name);
    // EXPECT is used because ASSERT returns without a value and so cannot compile in a function
    // that returns a list. A failed open is recorded and the function still returns.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) {
            lines << line;
        }
    }
    return lines;
}

std::vector<Entry> entries() {
    std::vector<Entry> out;
    for (const QString& line : dataLines("skin_entries.txt")) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        // A line of any other length is reported and left out, so the callers can rely on four
        // filled fields. Because blanks separate the fields, none of them can contain one.
        if (f.size() == 4) {
            out.push_back({f[0], f[1], f[2], f[3]});
        } else {
            ADD_FAILURE() << "bad line in skin_entries.txt: " << line.toStdString();
        }
    }
    return out;
}

std::vector<KeyButton> keyButtons() {
    std::vector<KeyButton> out;
    for (const QString& line : dataLines("keyboard.txt")) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        // The third field is read as hexadecimal and the other numbers as decimal. Whatever
        // follows the fourth field is the name, joined again with single blanks, so a name of
        // several words survives the split.
        out.push_back({f[0].toInt(), f[1].toInt(), f[2].toInt(nullptr, 16), f[3].toInt(), f.mid(4).join(' ')});
    }
    return out;
}

// Maps a key code to the number in its INI key name. Codes below 0x100 stay as they are. Codes
// from 0x100 to 0x1FF move down by 0x80 and wrap at 256, so 0x11D becomes 0x9D and 0x180 becomes
// 0. From 0x200 on, 0x100 is subtracted, so 0x210 becomes 0x110.
int rowOfCode(int code) {
    if (code < 0x100) {
        return code;
    }
    if (code < 0x200) {
        return (code - 0x80) % 256;
    }
    return code - 0x100;
}

// Our skin writes exactly four decimal integers; anything else is a fault of the generator.
std::optional<QRect> parseRect(const QString& text) {
    // The anchors reject extra text and the pattern has no room for blanks, so "1, 2,3,4" fails.
    // Negative numbers do match, which leaves range checks to the callers.
    static const QRegularExpression four(QStringLiteral("^(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)$"));
    const QRegularExpressionMatch m = four.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // The last two numbers are width and height, not the right and bottom edges: "10,20,30,40"
    // covers x from 10 to 39 and y from 20 to 59.
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

const IniFile& ini(const QString& name) {
    // The returned reference stays valid while other files are added, because a std::map does not
    // move its elements. A file that failed to load is cached too and is not tried again.
    static std::map<QString, IniFile> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        it = cache.emplace(name, IniFile(kSkinDir + "/" + name)).first;
    }
    return it->second;
}

const QImage& picture(const QString& name) {
    static std::map<QString, QImage> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // Converting to RGB32 gives the pixel tests one format whatever the file held. A picture
        // that cannot be read stays null through the conversion, so callers detect it with
        // isNull().
        it = cache.emplace(name, QImage(kSkinDir + "/" + name).convertToFormat(QImage::Format_RGB32)).first;
    }
    return it->second;
}

QImage background(const QString& iniName) {
    return picture(ini(iniName).value("SCREEN", "Main").value_or(QString()));
}

// A missing or malformed value yields a default QRect of zero width and height. Loops over it do
// nothing, and a mean taken over it is 0/0, which is NaN and fails the greater-than and less-than
// checks.
QRect rectOf(const QString& iniName, const QString& key) {
    return parseRect(ini(iniName).value("BUTTONINFO", key).value_or(QString())).value_or(QRect());
}

// Mean absolute difference per channel between two equally sized regions.
double meanDifference(const QImage& a, const QRect& ra, const QImage& b, const QRect& rb) {
    double sum = 0;
    for (int y = 0; y < ra.height(); ++y) {
        for (int x = 0; x < ra.width(); ++x) {
            const QRgb pa = a.pixel(ra.x() + x, ra.y() + y);
            const QRgb pb = b.pixel(rb.x() + x, rb.y() + y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb));
        }
    }
    return sum / (3.0 * ra.width() * ra.height());
}

// Averages qGray, a weighted grey value from 0 to 255. QRect's right() and bottom() are the last
// pixels inside the rectangle, hence the inclusive loops.
double meanLuminance(const QImage& img, const QRect& r) {
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            sum += qGray(img.pixel(x, y));
        }
    }
    return sum / (r.width() * r.height());
}

// A button at (x, y) copies its look from (x - 1, y - 1) of its state pictures.
QRect sourceRect(const QRect& r) {
    return r.translated(-1, -1);
}

// Tests that loop over this list expect each file to name a Main and a Mask picture under SCREEN
// and to hold rectangles under BUTTONINFO. A dialog added here gets those checks, but
// StatePicturesCoverTheirWindow keeps its own table.
const QStringList kDialogs = {"Main.ini", "Composite.ini", "Profile.ini"};

TEST(SkinFiles, EveryNamedKeyExists) {
    QStringList missing;
    for (const Entry& e : entries()) {
        ASSERT_TRUE(ini(e.file).loaded()) << e.file.toStdString();
        // An empty value counts as present here, since only nullopt is missing. The names are
        // collected so that one run reports all gaps together.
        if (!ini(e.file).value(e.section, e.key)) {
            missing << e.file + " [" + e.section + "] " + e.key;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

TEST(SkinFiles, KeyButtonsAreNamedByTheRowOfTheirCode) {
    const std::vector<KeyButton> keys = keyButtons();
    ASSERT_EQ(keys.size(), 104u);
    std::set<QString> listed;
    for (const Entry& e : entries()) {
        if (e.file == "Main.ini" && e.kind == "key") {
            listed.insert(e.key);
        }
    }
    std::set<QString> names;
    for (const KeyButton& k : keys) {
        // Padding to three hexadecimal digits turns row 0x1E into "KEY_01E". QString writes the
        // digits in lower case, so toUpper is needed to match the case-sensitive set of listed
        // names.
        const QString name = QString("KEY_%1").arg(rowOfCode(k.code), 3, 16, QChar('0')).toUpper();
        names.insert(name);
        EXPECT_TRUE(listed.count(name)) << name.toStdString() << " (" << k.name.toStdString() << ")";
        EXPECT_TRUE(ini("Main.ini").value("BUTTONINFO", name)) << name.toStdString();
    }
    // A set drops repeats, so having as many names as keys proves that rowOfCode gave each key a
    // row of its own.
    EXPECT_EQ(names.size(), 104u) << "two keys share a row";
    // The documented examples of the naming rule.
    for (const char* name : {"KEY_001", "KEY_01E", "KEY_09D", "KEY_0C5", "KEY_0B7"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

TEST(SkinFiles, EveryPictureDecodes) {
    QStringList files = dataLines("skin_pictures.txt");
    for (const QString& dialog : kDialogs) {
        // The fallback text is not the name of a picture, so a missing entry ends up as a null
        // picture and the failure message says which dialog lacks it.
        files << ini(dialog).value("SCREEN", "Main").value_or("<no Main in " + dialog + ">");
        files << ini(dialog).value("SCREEN", "Mask").value_or("<no Mask in " + dialog + ">");
    }
    for (const QString& file : files) {
        EXPECT_FALSE(picture(file).isNull()) << file.toStdString();
    }
}

TEST(SkinRects, EveryValueIsFourIntegersInsideTheBackground) {
    for (const QString& dialog : kDialogs) {
        const QImage bg = background(dialog);
        ASSERT_FALSE(bg.isNull()) << dialog.toStdString();
        const auto& values = ini(dialog).entries("BUTTONINFO");
        EXPECT_FALSE(values.empty()) << dialog.toStdString();
        for (const auto& [key, value] : values) {
            const std::optional<QRect> r = parseRect(value);
            // This has to be an ASSERT because the lines below dereference r. The first malformed
            // value therefore ends the test for the remaining dialogs too.
            ASSERT_TRUE(r) << dialog.toStdString() << " " << key.toStdString() << "=" << value.toStdString();
            EXPECT_GT(r->width(), 0) << key.toStdString();
            EXPECT_GT(r->height(), 0) << key.toStdString();
            // (1,1) is what a missing key reads as; no control of ours sits there.
            EXPECT_FALSE(r->x() == 1 && r->y() == 1) << key.toStdString();
            EXPECT_TRUE(bg.rect().contains(*r)) << dialog.toStdString() << " " << key.toStdString() << " at "
                                                << value.toStdString() << " leaves the background";
        }
    }
}

TEST(SkinRects, NoTwoKeyButtonsOverlap) {
    std::vector<std::pair<QString, QRect>> keys;
    std::vector<std::pair<QString, QRect>> imageButtons; // every button drawn from the main pictures
    for (const Entry& e : entries()) {
        if (e.file != "Main.ini" || e.section != "BUTTONINFO") {
            continue;
        }
        const QRect r = rectOf(e.file, e.key);
        if (e.kind == "key" || e.kind == "dkey") {
            keys.emplace_back(e.key, r);
        }
        if (e.kind == "key" || e.kind == "dkey" || e.kind == "button" || e.kind == "led" || e.kind == "arrow") {
            imageButtons.emplace_back(e.key, r);
        }
    }
    // Confirms that the list supplied all 120 entries before the pairs are compared, because a
    // short list would pass the overlap check too easily.
    ASSERT_EQ(keys.size(), 104u + 9 + 1 + 6);
    for (const auto* group : {&keys, &imageButtons}) {
        for (size_t i = 0; i < group->size(); ++i) {
            for (size_t j = i + 1; j < group->size(); ++j) {
                // Rectangles that merely touch do not intersect: one at x 10 with width 5 ends at
                // pixel 14, and its neighbour may start at 15. An empty rectangle intersects
                // nothing, so a missing key goes unnoticed here and is left to
                // EveryNamedKeyExists.
                EXPECT_FALSE((*group)[i].second.intersects((*group)[j].second))
                    << (*group)[i].first.toStdString() << " overlaps " << (*group)[j].first.toStdString();
            }
        }
    }
}

TEST(SkinRects, ArrowFramesLieInsideTheArrowPicture) {
    const QImage& sheet = picture("Arrow.jpg");
    ASSERT_FALSE(sheet.isNull());
    const QRect left = rectOf("Main.ini", "LEFT_ARROW");
    const QRect right = rectOf("Main.ini", "RIGHT_ARROW");
    int frames = 0;
    for (const Entry& e : entries()) {
        if (e.kind != "frame") {
            continue;
        }
        ++frames;
        const std::optional<QRect> r = parseRect(ini(e.file).value(e.section, e.key).value_or(QString()));
        ASSERT_TRUE(r) << e.key.toStdString();
        // A frame must have the size of the arrow button that shows it. The key name decides which
        // one: UP_ARROW_LEFT1 is held against LEFT_ARROW, and names without LEFT against
        // RIGHT_ARROW.
        EXPECT_EQ(r->size(), (e.key.contains("LEFT") ? left : right).size()) << e.key.toStdString();
        EXPECT_TRUE(sheet.rect().contains(sourceRect(*r))) << e.key.toStdString();
    }
    // The loop body runs only for entries of kind "frame", so without this count a list with none
    // would pass.
    EXPECT_EQ(frames, 8);
    // The two frames of one arrow are different pictures (plain and lit), and up differs from down.
    const auto frame = [](const char* key) {
        return sourceRect(parseRect(ini("Main.ini").value("BUTTONINFO2", key).value_or(QString())).value_or(QRect()));
    };
    EXPECT_GT(meanDifference(sheet, frame("UP_ARROW_LEFT1"), sheet, frame("UP_ARROW_LEFT2")), 2.0);
    EXPECT_GT(meanDifference(sheet, frame("UP_ARROW_LEFT1"), sheet, frame("DOWN_ARROW_LEFT1")), 2.0);
}

TEST(SkinMask, EveryControlLiesInTheWindow) {
    for (const QString& dialog : kDialogs) {
        const QImage mask = picture(ini(dialog).value("SCREEN", "Mask").value_or(QString()));
        ASSERT_FALSE(mask.isNull()) << dialog.toStdString();
        // Mask and background must match in size, because the loop below uses background
        // coordinates to read mask pixels.
        EXPECT_EQ(mask.size(), background(dialog).size()) << dialog.toStdString();
        for (const auto& [key, value] : ini(dialog).entries("BUTTONINFO")) {
            const QRect r = parseRect(value).value_or(QRect());
            int white = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    // Pure white marks what the mask cuts away. The top byte of a QRgb is alpha
                    // and is masked off before the comparison, and a near-white such as 0xFEFEFE
                    // does not count.
                    white += (mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
                }
            }
            EXPECT_EQ(white, 0) << dialog.toStdString() << " " << key.toStdString() << " is cut by the mask";
        }
    }
}

TEST(SkinPictures, StatePicturesCoverTheirWindow) {
    const std::map<QString, QStringList> sets = {
        {"Main.ini", {"main_normal", "main_over", "main_down", "main_disable", "main_color0", "main_color1"}},
        {"Composite.ini",
         {"key_normal", "key_over", "key_down", "macro_normal", "macro_over", "macro_down", "macro_disable",
          "macro2_normal", "macro2_over", "macro2_down", "macro2_disable", "media_normal", "media_over", "media_down",
          "function_normal", "function_over", "function_down"}},
        {"Profile.ini", {"Profile_normal", "Profile_over", "Profile_down"}}};
    for (const auto& [dialog, files] : sets) {
        const QSize size = background(dialog).size();
        for (const QString& f : files) {
            const QImage& img = picture(f + ".jpg");
            // A state picture may be larger than the background but not smaller, since button
            // rectangles in window coordinates are used to read from it.
            EXPECT_GE(img.width(), size.width()) << f.toStdString();
            EXPECT_GE(img.height(), size.height()) << f.toStdString();
        }
    }
}

TEST(SkinPictures, ButtonsCopyFromOnePixelUpAndLeft) {
    // The normal picture must show each key where a button at the key's rectangle copies from, so a
    // key drawn from main_normal sits exactly on the background.
    const QImage bg = background("Main.ini");
    const QImage& normal = picture("main_normal.jpg");
    for (const char* key : {"KEY_001", "KEY_01E", "KEY_039", "FUNC_G1", "CONTROL_OK"}) {
        const QRect r = rectOf("Main.ini", key);
        // Both comparisons read the same background area and differ only in where they read
        // main_normal. JPEG is lossy, so the match cannot be exact. The second check proves the
        // offset: if the picture were drawn without the shift, unshifted would be the smaller
        // number.
        const double shifted = meanDifference(bg, r, normal, sourceRect(r));
        const double unshifted = meanDifference(bg, r, normal, r);
        EXPECT_LT(shifted, 3.0) << key;
        EXPECT_LT(shifted, unshifted) << key;
    }
}

// One claim per row: for each selected control of the dialog, the pictures first and second must
// look different in the area the control copies. Picture names come without ".jpg", which is added
// on loading.
struct StateCase {
    const char* dialog;
    const char* kind; // entries of this kind, or a single key when it starts with a capital
    const char* first;
    const char* second;
    bool upperThird = false; // compare only the upper third (a page picture shows its colour there)
};

TEST(SkinPictures, StatesDifferWhereButtonsUseThem) {
    const StateCase cases[] = {
        {"Main.ini", "key", "main_over", "main_normal"},    // hover glows
        {"Main.ini", "key", "main_down", "main_normal"},    // pressed sinks
        {"Main.ini", "key", "main_disable", "main_normal"}, // assigned (selected look)
        {"Main.ini", "key", "main_disable", "main_over"},   // assigned is not hover
        {"Main.ini", "key", "main_color0", "main_color1"},  // the two colour marks
        {"Main.ini", "key", "main_color0", "main_normal"},
        {"Main.ini", "button", "main_over", "main_normal"},
        {"Main.ini", "button", "main_down", "main_normal"},
        {"Main.ini", "led", "main_over", "main_normal"},               // an indicator lights
        {"Main.ini", "FUNC_PROFILE1", "main_disable", "main_normal"},  // active profile
        {"Main.ini", "FUNC_REPORT1", "main_disable", "main_normal"},   // active report rate
        {"Main.ini", "CONTROL2_APPLY", "main_disable", "main_normal"}, // Apply disabled
        {"Composite.ini", "button", "key_over", "key_normal"},
        {"Composite.ini", "button", "key_down", "key_normal"},
        {"Composite.ini", "macro", "macro_over", "macro_normal"},
        {"Composite.ini", "macro", "macro_down", "macro_normal"},
        {"Composite.ini", "macro", "macro_disable", "macro_normal"},
        {"Composite.ini", "CONTROL_KEY", "macro2_disable", "macro2_normal"},
        {"Composite.ini", "CONTROL_MEDIA", "macro2_disable", "macro2_normal"},
        {"Composite.ini", "CONTROL_CLEAR", "macro2_disable", "macro2_normal"},
        {"Composite.ini", "CONTROL_MASK", "media_normal", "key_normal", true}, // each page has its own picture
        {"Composite.ini", "CONTROL_MASK", "function_normal", "media_normal", true},
        {"Composite.ini", "CONTROL_MASK", "macro_disable", "key_normal", true},
        {"Composite.ini", "CONTROL_MASK", "function_normal", "key_normal", true},
        {"Profile.ini", "button", "Profile_over", "Profile_normal"},
        {"Profile.ini", "button", "Profile_down", "Profile_normal"},
    };
    const std::vector<Entry> all = entries();
    for (const StateCase& c : cases) {
        QStringList keys;
        // The kinds in the entry list start in lower case and the control names in upper case, so
        // the first letter tells which one the row holds.
        if (QChar(c.kind[0]).isUpper()) {
            keys << c.kind;
        } else {
            for (const Entry& e : all) {
                if (e.file == c.dialog && e.kind == c.kind) {
                    keys << e.key;
                }
            }
        }
        // A misspelt kind selects no controls, and without this check its row would pass with
        // nothing compared.
        ASSERT_FALSE(keys.isEmpty()) << c.kind;
        const QImage& a = picture(QString(c.first) + ".jpg");
        const QImage& b = picture(QString(c.second) + ".jpg");
        for (const QString& key : keys) {
            QRect src = sourceRect(rectOf(c.dialog, key));
            if (c.upperThird) {
                // Averaging over the whole area would dilute a change that sits only at the top.
                // With a height of 90, rows 0 to 29 are compared; a difference of 15 confined to
                // them would average just 5 over the full height and miss the limit of 6.
                src.setHeight(src.height() / 3);
            }
            EXPECT_GT(meanDifference(a, src, b, src), 6.0)
                << c.dialog << " " << key.toStdString() << ": " << c.first << " looks like " << c.second;
        }
    }
    // A disabled Apply is dimmer than an available one.
    const QRect apply = sourceRect(rectOf("Main.ini", "CONTROL2_APPLY"));
    EXPECT_LT(meanLuminance(picture("main_disable.jpg"), apply), meanLuminance(picture("main_normal.jpg"), apply));
    // D1..D6, which nothing can set, are dimmer than F1..F6 in every picture the window takes them from.
    for (const char* name : {"main_normal", "main_over", "main_down", "main_disable"}) {
        const QImage& shown = picture(QString(name) + ".jpg");
        for (int d = 1; d <= 6; ++d) {
            const QRect dKey = sourceRect(rectOf("Main.ini", QString("FUNC_D%1").arg(d)));
            // The F keys have consecutive rows from 0x3B: d = 1 gives KEY_03B and d = 6 gives
            // KEY_040.
            const QRect fKey = sourceRect(rectOf("Main.ini", QString("KEY_0%1").arg(0x3A + d, 2, 16).toUpper()));
            // The D key is taken from each of the four pictures, but the F key always from
            // main_normal, so all states are held to one reference. The added 4 demands a visible
            // gap rather than a rounding difference.
            EXPECT_LT(meanLuminance(shown, dKey) + 4, meanLuminance(picture("main_normal.jpg"), fKey))
                << name << " D" << d;
        }
    }
}

TEST(SkinPictures, LightingPicturesFitTheirControls) {
    // Picture controls take the size of their bitmap, so each bitmap must be its control's size.
    std::vector<std::pair<QString, QString>> fits = {
        {"dengup.bmp", "CONTROL_DengStaPic"},
        {"dengdown.bmp", "CONTROL_DengStaPic"},
        {"sjsup.bmp", "CONTROL_HXsjsStaPic"},
        {"sjsdown.bmp", "CONTROL_FYSJSStaPic"},
        {"user1up.bmp", "CONTROL_USERgjStaPic1"},
        {"user1down.bmp", "CONTROL_USERgjStaPic1"},
        {"user2up.bmp", "CONTROL_USERgjStaPic2"},
        {"user2down.bmp", "CONTROL_USERgjStaPic2"},
        {"hong.bmp", "CONTROL_HONGPIC"},
        {"hongok.bmp", "CONTROL_HONGPIC"},
        {"huang.bmp", "CONTROL_HUANGPIC"},
        {"huangok.bmp", "CONTROL_HUANGPIC"},
        {"lv.bmp", "CONTROL_LVPIC"},
        {"lvok.bmp", "CONTROL_LVPIC"},
        {"lan.bmp", "CONTROL_LANPIC"},
        {"lanok.bmp", "CONTROL_LANPIC"},
    };
    // The empty suffix is the first of three control sets. All three share the same twelve
    // bitmaps, so their rectangles must have equal sizes as well.
    for (const char* suffix : {"", "2", "3"}) {
        for (const char* left : {"leftup", "leftdown", "upup", "updown", "kuosan", "kuosandown"}) {
            fits.emplace_back(QString(left) + ".bmp", QString("CONTROL_BLFXLStaPic") + suffix);
        }
        for (const char* right : {"rightup", "rightdown", "downup", "downdown", "julong", "julongdown"}) {
            fits.emplace_back(QString(right) + ".bmp", QString("CONTROL_BLFXRStaPic") + suffix);
        }
    }
    for (int i = 1; i <= 10; ++i) {
        fits.emplace_back(QString("jdt%1.bmp").arg(i), "CONTROL_JDTStatic");
    }
    for (int i = 0; i <= 5; ++i) {
        fits.emplace_back(QString("%1.bmp").arg(i), "CONTROL_LightSlider");
    }
    for (int i = 6; i <= 10; ++i) {
        fits.emplace_back(QString("%1.bmp").arg(i), "CONTROL_SpeedSlider");
    }
    for (int i = 1; i <= 8; ++i) {
        fits.emplace_back(QString("Color%1.bmp").arg(i), QString("CONTROL_Color%1").arg(i));
    }
    // The comparison is exact in both directions, so resizing a rectangle in Main.ini means
    // producing its bitmaps again at the new size.
    for (const auto& [file, key] : fits) {
        EXPECT_EQ(picture(file).size(), rectOf("Main.ini", key).size())
            << file.toStdString() << " on " << key.toStdString();
    }
    // Each slider position has its own face.
    for (int i = 0; i < 5; ++i) {
        const QImage& a = picture(QString("%1.bmp").arg(i));
        const QImage& b = picture(QString("%1.bmp").arg(i + 1));
        EXPECT_GT(meanDifference(a, a.rect(), b, b.rect()), 1.0) << i;
    }
}

// Returns exactly count integers or nothing. Empty parts are kept by the split, so "1,,3" has
// three parts but fails on the middle one. The range is not checked, so callers test it
// themselves.
std::optional<std::vector<int>> ints(const QString& text, int count) {
    const QStringList parts = text.split(',');
    if (parts.size() != count) {
        return std::nullopt;
    }
    std::vector<int> out;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
        out.push_back(v);
    }
    return out;
}

TEST(UserModeTemplate, ParsesAsItsFormat) {
    const IniFile& t = ini("UserDengColor_3.userd");
    ASSERT_TRUE(t.loaded());
    bool ok = false;
    // The fallback "x" is not a number, so a missing mode leaves ok false and fails the check
    // below instead of passing as mode 0.
    const int mode = t.value("PRESENTMODE", "mode").value_or("x").toInt(&ok);
    EXPECT_TRUE(ok && mode >= 0 && mode <= 9);

    std::set<QString> names;
    for (int i = 0; i < 10; ++i) {
        const std::optional<QString> name = t.value("MODENAME", QString::number(i));
        ASSERT_TRUE(name) << "MODENAME " << i;
        EXPECT_FALSE(name->isEmpty());
        EXPECT_LE(name->size(), 259);
        names.insert(*name);
    }
    EXPECT_EQ(names.size(), 10u) << "the ten modes carry ten names";

    std::vector<int> leds;
    for (const KeyButton& k : keyButtons()) {
        leds.push_back(k.ledIndex);
    }
    // This index is added by hand to those read from keyboard.txt, so the template must hold an
    // entry for it in each mode as well.
    leds.push_back(110); // Fn
    for (int m = 0; m < 10; ++m) {
        const QString section = QString("Mode%1").arg(m);
        const QString tool = t.value(section, "tool").value_or("missing");
        EXPECT_TRUE(tool == "0" || tool == "1") << section.toStdString();
        // Filled from jcolor in the loop below and compared afterwards with each key's colour. It
        // is declared inside the mode loop so that no colour carries over from the previous mode.
        std::vector<int> base;
        for (const char* key : {"jcolor", "color"}) {
            const std::optional<std::vector<int>> rgb = ints(t.value(section, key).value_or(QString()), 3);
            ASSERT_TRUE(rgb) << section.toStdString() << " " << key;
            for (int v : *rgb) {
                // Both colours must be valid bytes, but only jcolor is tied to the key entries;
                // color may be any valid value.
                EXPECT_TRUE(v >= 0 && v <= 255) << section.toStdString() << " " << key;
            }
            if (QString(key) == "jcolor") {
                base = *rgb;
            }
        }
        for (int led : leds) {
            const std::optional<std::vector<int>> entry =
                ints(t.value(section, QString::number(led)).value_or(QString()), 4);
            ASSERT_TRUE(entry) << section.toStdString() << " key " << led;
            // Red, and following the base colour, which is therefore red too.
            EXPECT_EQ(*entry, (std::vector<int>{255, 0, 0, 1})) << section.toStdString() << " key " << led;
            // Taking the first three numbers is possible because ints has already guaranteed four.
            // Together with the check above, this forces the jcolor of each mode to be 255,0,0.
            EXPECT_EQ(std::vector<int>(entry->begin(), entry->begin() + 3), base) << section.toStdString();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is built, so it must be set first. The
    // offscreen platform lets the tests run without a display, and a value already set by the
    // caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Created before GoogleTest starts, so that Qt removes its own options from argc and argv
    // first. The object lives until the tests have finished.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

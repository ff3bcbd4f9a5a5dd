/*
 * Renders the whole default skin and writes it to one folder: layout texts, backgrounds, masks,
 * state pictures, lighting pictures and tray icons. WriteSkin builds the layout of each window and
 * passes that same object to the text writer and the renderers, which keeps the rectangles in the
 * ini files in step with the pictures. A small writer object turns every result into a file,
 * reports errors and counts successes. One failed file does not stop the others, but it makes the
 * whole run fail.
 */
#include "skinwriter.h"

#include "dialogscenes.h"
#include "lightingart.h"
#include "skinlayout.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace skingen {

namespace {

// Both write methods return 1 for success and 0 for failure, so that WriteSkin can fold the
// results together with &=. The folder must exist before the first write. The counter grows only
// after a file was written.
class Writer {
public:
    explicit Writer(QString folder)
        : folder_(std::move(folder)) {}

    // Names ending in .jpg get an explicit format and quality; for others QImageWriter picks the
    // format from the file suffix, so the name must carry a suffix it knows.
    int image(const QString& name, const QImage& img) {
        const QString path = folder_ + "/" + name;
        QImageWriter w(path);
        if (name.endsWith(".jpg")) {
            w.setFormat("jpeg");
            w.setQuality(95); // legends stay crisp
        }
        if (!w.write(img)) {
            std::fprintf(stderr, "skingen: cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
            return 0;
        }
        ++files_;
        return 1;
    }

    int text(const QString& name, const QString& content) {
        const QString path = folder_ + "/" + name;
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed run
        // leaves an existing text intact.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "skingen: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
            return 0;
        }
        f.write(content.toUtf8());
        // The result of write is not tested by itself: after a write error commit fails as well,
        // so this check covers both.
        if (!f.commit()) {
            std::fprintf(stderr, "skingen: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
            return 0;
        }
        ++files_;
        return 1;
    }

    int files() const { return files_; }

private:
    QString folder_;
    int files_ = 0;
};

// Writes position and size, not two corners: a rectangle at (10, 20), 30 wide and 40 high, becomes
// 10,20,30,40.
QString rectText(const QRect& r) {
    return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Sections follow a fixed order and buttons follow the order of d.controls. The Link line and the
// second button section appear only when the layout has something for them.
QString iniText(const DialogLayout& d) {
    QString s;
    QTextStream out(&s);
    out << "; Default skin of Quorvel, drawn by skingen. Rectangles: x,y,width,height in window pixels.\n";
    out << "[SCREEN]\n";
    out << "Main=" << d.backgroundFile << "\n";
    out << "Mask=" << d.maskFile << "\n";
    if (!d.link.isEmpty()) {
        out << "Link=" << d.link << "\n";
    }
    out << "\n[BUTTONINFO]\n";
    for (const Control& c : d.controls) {
        out << c.key << "=" << rectText(c.rect) << "\n";
    }
    if (!d.arrowFrames.empty()) {
        // Source positions in Arrow.jpg; a button copies from one pixel above and left of its position.
        out << "\n[BUTTONINFO2]\n";
        for (const ArrowFrame& f : d.arrowFrames) {
            // The shift cancels the button's one-pixel offset: a frame at (0, 0) in the sheet is
            // listed as 1,1 and the button then copies from (0, 0) again.
            out << f.key << "=" << rectText(f.frame.translated(1, 1)) << "\n";
        }
    }
    return s;
}

// The user lighting template: ten named modes, every key red and following the base colour.
QString userModeTemplate(const DialogLayout& main) {
    std::vector<int> leds;
    for (const Control& c : main.controls) {
        // A negative index marks a control without a light, which gets no line in the template.
        if (c.ledIndex >= 0) {
            leds.push_back(c.ledIndex);
        }
    }
    // Controls come in layout order, so the indices are sorted to list the keys by number.
    // Duplicates are not removed; two controls with one index would give two lines.
    std::sort(leds.begin(), leds.end());

    QString s;
    QTextStream out(&s);
    out << "[PRESENTMODE]\nmode=0\n\n[MODENAME]\n";
    for (int i = 0; i < 10; ++i) {
        out << i << "=" << UserModeName(i) << "\n";
    }
    // The ten sections have the same content and differ in their number only. With 100 lit keys
    // this writes 1000 key lines.
    for (int m = 0; m < 10; ++m) {
        out << "\n[Mode" << m << "]\n";
        out << "tool=0\n";
        out << "jcolor=255,0,0\n";
        out << "color=0,160,255\n";
        for (int led : leds) {
            out << led << "=255,0,0,1\n";
        }
    }
    return s;
}

} // namespace

// Returns 1 only if every file was written, otherwise 0. If the folder cannot be created it stops
// at once, since no file could follow.
int WriteSkin(const QString& folder, const QString& version) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(folder));
        return 0;
    }
    Writer w(folder);
    int ok = 1;

    // Main window.
    const DialogLayout main = MainLayout();
    // Rendered once and kept, because the background file, the arrow sheet and the lighting
    // pictures are all made from this same image.
    const QImage mainBack = RenderMainScene(main, MainPicture::Background, version);
    // The operator &= evaluates its right side even when ok is already 0, so later files are still
    // tried and each failure gets its own message. A short-circuit && would skip them.
    ok &= w.text(main.iniName, iniText(main));
    ok &= w.image(main.backgroundFile, mainBack);
    ok &= w.image(main.maskFile, RenderMask(main));
    const std::pair<const char*, MainPicture> mainPictures[] = {
        {"main_normal.jpg", MainPicture::Normal}, {"main_over.jpg", MainPicture::Over},
        {"main_down.jpg", MainPicture::Down},     {"main_disable.jpg", MainPicture::Disable},
        {"main_color0.jpg", MainPicture::Color0}, {"main_color1.jpg", MainPicture::Color1}};
    for (const auto& [file, picture] : mainPictures) {
        // Pictures that buttons copy their states from go through ShiftForButtons, here and in
        // both dialogs below; backgrounds and masks are written as rendered.
        ok &= w.image(file, ShiftForButtons(RenderMainScene(main, picture, version)));
    }
    ok &= w.image("Arrow.jpg", ArrowSheet(main, mainBack));
    for (const NamedImage& img : LightingPictures(main, mainBack)) {
        ok &= w.image(img.file, img.image);
    }

    // Key-setting dialog: one picture set per page, each in its states.
    const DialogLayout composite = CompositeLayout();
    ok &= w.text(composite.iniName, iniText(composite));
    ok &= w.image(composite.backgroundFile,
                  RenderCompositeScene(composite, Page::Key, PageTag::Common, SetState::Normal));
    ok &= w.image(composite.maskFile, RenderMask(composite));
    // The key set serves the single-key page's buttons and the common ones; the macro set the macro
    // page's buttons; the second macro set the page buttons, title and clear button disabled while
    // only macros may be edited; the media and function sets only the page picture.
    const struct {
        const char* prefix;
        Page page;
        PageTag buttons;
        bool hasDisable;
    } sets[] = {{"key", Page::Key, PageTag::Key, false},
                {"macro", Page::Macro, PageTag::Macro, true},
                {"macro2", Page::Macro, PageTag::Key, true},
                {"media", Page::Media, PageTag::Media, false},
                {"function", Page::Function, PageTag::Function, false}};
    const std::pair<const char*, SetState> states[] = {{"normal", SetState::Normal},
                                                       {"over", SetState::Over},
                                                       {"down", SetState::Down},
                                                       {"disable", SetState::Disable}};
    for (const auto& set : sets) {
        for (const auto& [suffix, state] : states) {
            // Three of the five sets have no disabled picture, so the loops write 5 x 4 - 3 = 17
            // files.
            if (state == SetState::Disable && !set.hasDisable) {
                continue;
            }
            // Prefix and state form the file name, as in macro2_disable.jpg, so renaming an entry
            // in either table renames files of the skin.
            const QString file = QString("%1_%2.jpg").arg(set.prefix, suffix);
            ok &= w.image(file, ShiftForButtons(RenderCompositeScene(composite, set.page, set.buttons, state)));
        }
    }

    // Profile manager.
    const DialogLayout profile = ProfileLayout();
    ok &= w.text(profile.iniName, iniText(profile));
    ok &= w.image(profile.backgroundFile, RenderProfileScene(profile, SetState::Normal));
    ok &= w.image(profile.maskFile, RenderMask(profile));
    const std::pair<const char*, SetState> profileStates[] = {{"Profile_normal.jpg", SetState::Normal},
                                                              {"Profile_over.jpg", SetState::Over},
                                                              {"Profile_down.jpg", SetState::Down}};
    for (const auto& [file, state] : profileStates) {
        ok &= w.image(file, ShiftForButtons(RenderProfileScene(profile, state)));
    }

    ok &= w.text("UserDengColor_3.userd", userModeTemplate(main));
    for (const NamedImage& icon : TrayIcons()) {
        ok &= w.image(icon.file, icon.image);
    }

    // The summary is printed only for a complete skin; after a failure the messages on stderr
    // stand alone.
    if (ok != 1) {
        return 0;
    }
    std::printf("skingen: %d files in %s\n", w.files(), qPrintable(folder));
    return 1;
}

} // namespace skingen

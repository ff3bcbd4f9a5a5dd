/*
 * Gives a frameless dialog its shape and background from two skin pictures, and turns clicks on
 * registered buttons into calls of OnCommand. The pictures load at once through LoadSkinPicture,
 * or in two steps: StartSkinPicture checks the files and fixes the size, then the first show or
 * paint collects the images decoded on another thread. Closing runs through OnOK or OnCancel,
 * which drop the pictures, so a dialog shown again needs its skin loaded again first.
 */
#include "gui/ui/CBaseDialog.h"

#include "gui/ui/SkinIni.h"
#include "gui/ui/SkinRegion.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/WindowMessage.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace quorvel::ui {
namespace {

constexpr const char* CONTROL_ID_PROPERTY = "controlId";

} // namespace

CBaseDialog::CBaseDialog(int templateId_, QWidget* parent, std::filesystem::path iniFile_,
                         std::filesystem::path skinFolder_)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , templateId(templateId_)
    , iniFile(std::move(iniFile_))
    , skinFolder(std::move(skinFolder_)) {}

CBaseDialog::~CBaseDialog() = default;

// Initialisation comes before exec(), so a result of 0 or less returns -1 without the window ever
// showing. Qt's two standard results become IDOK and IDCANCEL; another code, such as 7 from
// done(7), is returned unchanged.
int CBaseDialog::DoModal() {
    if (OnInitDialog() <= 0) {
        return -1;
    }
    const int result = exec();
    if (result == QDialog::Accepted) {
        return IDOK;
    }
    if (result == QDialog::Rejected) {
        return IDCANCEL;
    }
    return result;
}

int CBaseDialog::OnInitDialog() {
    return LoadSkinPicture();
}

int CBaseDialog::LoadSkinPicture() {
    skinError.clear();
    // Both pictures load into locals first: if the second fails, the dialog keeps its earlier
    // background, mask and size.
    QImage pictures[2];
    const char* keys[2] = {"Main", "Mask"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = ReadSkinString(iniFile, "SCREEN", keys[i], "");
        if (name.empty()) {
            skinError = QStringLiteral("%1: no SCREEN/%2 picture named").arg(QtPath(iniFile), QLatin1String(keys[i]));
            return 0;
        }
        QString error;
        if (LoadSkinImage(skinFolder / name, pictures[i], error) <= 0) {
            skinError = QStringLiteral("cannot load the skin picture %1").arg(error);
            return 0;
        }
    }
    background = QPixmap::fromImage(pictures[0]);
    maskPicture = std::move(pictures[1]);
    setFixedSize(background.size());

    windowRegion = MakeRegionFromMask(maskPicture);
    // Qt takes an empty mask as "no mask" and would show the whole window; a region that lies
    // outside the window keeps an all-white mask meaning what it says: nothing is visible.
    setMask(windowRegion.isEmpty() ? QRegion(-1, -1, 1, 1) : windowRegion);
    update();
    return 1;
}

// Opens both files just far enough to see that they can be read, and takes the window size from
// the Main picture, so controls can be laid out before any pixels exist. Without decodeNow,
// decoding starts when FinishSkinPicture needs it.
int CBaseDialog::StartSkinPicture(bool decodeNow) {
    skinError.clear();
    std::filesystem::path files[2];
    const char* keys[2] = {"Main", "Mask"};
    QSize size;
    for (int i = 0; i < 2; ++i) {
        const std::string name = ReadSkinString(iniFile, "SCREEN", keys[i], "");
        if (name.empty()) {
            skinError = QStringLiteral("%1: no SCREEN/%2 picture named").arg(QtPath(iniFile), QLatin1String(keys[i]));
            return 0;
        }
        files[i] = skinFolder / name;
        QImageReader reader(QtPath(files[i]));
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead()) {
            skinError =
                QStringLiteral("cannot load the skin picture %1: %2").arg(QtPath(files[i]), reader.errorString());
            return 0;
        }
        if (i == 0) {
            size = reader.size();
        }
    }
    setFixedSize(size);
    pendingSkin = PendingSkin{files[0], files[1], {}, true};
    if (decodeNow) {
        DecodeSkinPicture();
    }
    return 1;
}

// Does nothing once a decode is running, so calling it early and again from FinishSkinPicture
// starts one thread. The task works on copies of the paths and fills QImages, never touching the
// dialog; the QPixmap is made later on the GUI thread.
void CBaseDialog::DecodeSkinPicture() {
    if (pendingSkin.waiting && !pendingSkin.decoded.valid()) {
        // One thread for both: the start's own work keeps the other processor.
        pendingSkin.decoded =
            std::async(std::launch::async, [background = pendingSkin.background, mask = pendingSkin.mask] {
                DecodedSkin decoded;
                QString error;
                LoadSkinImage(background, decoded.background, error);
                LoadSkinImage(mask, decoded.mask, error);
                decoded.region = MakeRegionFromMask(decoded.mask);
                return decoded;
            });
    }
}

void CBaseDialog::FinishSkinPicture() {
    if (!pendingSkin.waiting) {
        return;
    }
    DecodeSkinPicture();
    // Waits here if the thread is still decoding. get() also empties the future, so the record is
    // reset next; with waiting still set, the following paint would decode everything again.
    DecodedSkin decoded = pendingSkin.decoded.get();
    pendingSkin = PendingSkin{};
    background = QPixmap::fromImage(std::move(decoded.background));
    // A null mask leaves the window's present shape alone.
    if (!decoded.mask.isNull()) {
        maskPicture = std::move(decoded.mask);
        windowRegion = std::move(decoded.region);
        setMask(windowRegion.isEmpty() ? QRegion(-1, -1, 1, 1) : windowRegion);
    }
    update();
}

void CBaseDialog::ReleaseSkinPictures() {
    background = QPixmap();
    maskPicture = QImage();
}

void CBaseDialog::OnOK() {
    ReleaseSkinPictures();
    // The base version is named on purpose: this class's accept() calls OnOK, so an unqualified
    // call would recurse without end. OnCancel does the same with reject().
    QDialog::accept();
}

void CBaseDialog::OnCancel() {
    ReleaseSkinPictures();
    QDialog::reject();
}

void CBaseDialog::OnCommand(int id) {
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
}

bool CBaseDialog::OnWindowMessage(std::uint32_t, std::uintptr_t, std::intptr_t, std::intptr_t&) {
    return false;
}

void CBaseDialog::RegisterControl(int id, QWidget* control) {
    if (control == nullptr) {
        return;
    }
    // Registering the same control again under its id must not connect it twice, or one click
    // would run OnCommand twice.
    const bool known = controls.value(id) == control;
    control->setProperty(CONTROL_ID_PROPERTY, id);
    controls.insert(id, control);
    if (auto* button = qobject_cast<QAbstractButton*>(control); button != nullptr && !known) {
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            // The id is read from the property at the time of the click; 0 means no id, and no
            // command is sent.
            if (const int buttonId = ControlId(button); buttonId != 0) {
                OnCommand(buttonId);
            }
        });
    }
}

QWidget* CBaseDialog::GetDlgItem(int id) const {
    return controls.value(id).data();
}

int CBaseDialog::ControlId(const QObject* control) {
    return control != nullptr ? control->property(CONTROL_ID_PROPERTY).toInt() : 0;
}

bool CBaseDialog::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        // The handler's return value is not used: the event counts as handled either way, and the
        // answer travels back in the message's result.
        OnWindowMessage(message->message, message->wParam, message->lParam, message->result);
        return true;
    }
    return QDialog::event(event);
}

void CBaseDialog::showEvent(QShowEvent* event) {
    FinishSkinPicture();
    QDialog::showEvent(event);
}

void CBaseDialog::paintEvent(QPaintEvent*) {
    FinishSkinPicture();
    if (!background.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background);
    }
}

void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; elsewhere (no window manager, offscreen)
    // the window follows the pointer itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        return;
    }
    dragging = true;
    // Keeps the distance from the frame's corner to the pointer. Pressed at (500, 300) with the
    // frame at (450, 280), it is (50, 20); a pointer moved to (510, 310) then puts the window at
    // (460, 290).
    dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    // The button state is checked as well, so a release that never arrived does not leave the
    // window stuck to the pointer.
    if (dragging && (event->buttons() & Qt::LeftButton) != 0) {
        move(event->globalPosition().toPoint() - dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging = false;
    }
    QDialog::mouseReleaseEvent(event);
}

// Qt's own ways of closing, such as Escape calling reject(), arrive here and below, so overrides
// of OnOK and OnCancel see them too.
void CBaseDialog::accept() {
    OnOK();
}

void CBaseDialog::reject() {
    OnCancel();
}

} // namespace quorvel::ui

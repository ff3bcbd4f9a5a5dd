// CBaseDialog: the base of every window of the program. A frameless dialog whose background and
// shape come from the pictures named in the SCREEN section of its skin file, which can be dragged
// by any point of its background, and which keeps its controls by their numeric ids.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <future>
#include <utility>

namespace quorvel::ui {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class CBaseDialog : public QDialog {
    Q_OBJECT

public:
    /// `iniFile` is the full path of the dialog's skin file, `skinFolder` the folder its pictures are in.
    CBaseDialog(int templateId, QWidget* parent, std::filesystem::path iniFile, std::filesystem::path skinFolder);
    ~CBaseDialog() override;

    /// OnInitDialog, then the modal loop. Returns the dialog result, or −1 without showing anything
    /// when the initialisation failed (SkinError() then says why).
    int DoModal();

    /// Loads the skin pictures and shapes the window. Derived dialogs call it first and place their
    /// controls after it. Returns 1, or 0 when a SCREEN picture is missing or cannot be decoded.
    virtual int OnInitDialog();
    /// Releases the background and mask pictures and ends the dialog with IDOK.
    virtual void OnOK();
    /// Releases the background and mask pictures and ends the dialog with IDCANCEL.
    virtual void OnCancel();
    /// A click on a control registered with a button id; 1 and 2 go to OnOK and OnCancel.
    virtual void OnCommand(int id);
    /// A private message (WindowMessageEvent) sent or posted to the dialog. Returns true when handled;
    /// `result` is the answer to a sent message.
    virtual bool OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                 std::intptr_t& result);

    /// Gives `control` its id (the "controlId" property) and lists it in this dialog's id map.
    /// Clicks on a registered button reach OnCommand(id).
    void RegisterControl(int id, QWidget* control);
    QWidget* GetDlgItem(int id) const;
    template <typename T>
    T* Item(int id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    /// The id a control was registered with, or 0.
    static int ControlId(const QObject* control);

    /// What went wrong in the last failed initialisation, naming the file.
    const QString& SkinError() const { return skinError; }
    int TemplateId() const { return templateId; }
    const std::filesystem::path& IniFile() const { return iniFile; }
    const std::filesystem::path& SkinFolder() const { return skinFolder; }
    const QPixmap& Background() const { return background; }
    const QImage& MaskPicture() const { return maskPicture; }
    /// The window's shape as made from the mask; an empty region leaves no visible pixel.
    const QRegion& WindowRegion() const { return windowRegion; }

protected:
    /// LoadSkinPicture: background and mask from SCREEN/Main and SCREEN/Mask, window sized to the
    /// background and shaped by the mask.
    int LoadSkinPicture();
    /**
     * LoadSkinPicture, but of the two pictures only the headers are read at once: the window takes
     * its size from the background's, and the pictures are decoded on threads of their own (started
     * now when `decodeNow`, else when they are first needed). The window takes its background and
     * shape in FinishSkinPicture(), which showing or drawing the window calls. Returns 1, or 0 when a
     * picture is not named or its header cannot be read. A picture that cannot be decoded after all
     * leaves the background blank, or the window without a shape.
     */
    int StartSkinPicture(bool decodeNow);
    /// Makes the background and shape StartSkinPicture() decoded (waiting for the decoding); nothing
    /// when there is nothing left to make.
    void FinishSkinPicture();
    /// Whether StartSkinPicture() left the background and shape to make.
    bool SkinPicturePending() const { return pendingSkin.waiting; }
    void ReleaseSkinPictures();
    /// Starts the decoding StartSkinPicture() left, unless it runs.
    void DecodeSkinPicture();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void accept() override;
    void reject() override;

private:
    int templateId;
    std::filesystem::path iniFile;
    std::filesystem::path skinFolder;
    QPixmap background;
    QImage maskPicture;
    QRegion windowRegion;
    /// The background and the mask with its region while StartSkinPicture()'s decoding is pending.
    struct DecodedSkin {
        QImage background;
        QImage mask;
        QRegion region;
    };
    struct PendingSkin {
        std::filesystem::path background;
        std::filesystem::path mask;
        std::future<DecodedSkin> decoded;
        bool waiting = false;
    };
    PendingSkin pendingSkin;
    QString skinError;
    QMap<int, QPointer<QWidget>> controls;
    bool dragging = false;
    QPoint dragOffset;
};

} // namespace quorvel::ui

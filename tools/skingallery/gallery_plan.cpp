/*
 * Maps the name of a skin control to a ControlPlan: its kind, captions, pictures and the state in
 * which the gallery draws it. There is one planner each for the main window, the key-setting
 * dialog and the profile dialog, because the same name can need a different plan in each:
 * CONTROL_OK is captioned PROFILE_OK in the main window but MACRO_OK in the key-setting dialog.
 * Each planner is a chain of tests in which the first match returns, so exact names must stand
 * before the wider tests that would also take them. The plans depend on the key alone; no state is
 * kept between calls.
 */
#include "gallery_plan.h"

#include <QRegularExpression>
#include <QStringList>

namespace skingallery {
namespace {

// Looks of the main window's button groups, as indices into {normal, over, down, disable}.
constexpr Looks KEY_LOOKS{0, 1, 2, 0, 3};      // keys, G keys, profile/default/switch/report/flip buttons
// The five places stand for normal, over, down, disabled and selected. Here the last two fall back
// to picture 0, so a plain button looks the same when disabled or selected.
constexpr Looks PLAIN_LOOKS{0, 1, 2, 0, 0};    // window buttons
// Unlike the plain set, the disabled state has its own picture, 3, so a plan with disabled set
// looks different from an enabled one.
constexpr Looks APPLY_LOOKS{0, 1, 2, 3, 0};    // Apply
// The pressed state takes the fourth picture, index 3, and skips index 2.
constexpr Looks LINK_LOOKS{0, 1, 3, 0, 0};     // link button
// Only the selected state leaves picture 0. An indicator planned without selected is therefore
// drawn unlit, whether or not it is disabled.
constexpr Looks LOCK_LOOKS{0, 0, 0, 0, 1};     // lock and bank indicators light in the hover picture
// The lit state is the fourth picture here, not the second as for the other indicators, so the two
// sets can't be merged.
constexpr Looks FLIP_LED_LOOKS{0, 0, 0, 0, 3}; // Flip0
constexpr Looks FLAT_LOOKS{0, 0, 0, 0, 0};     // version plate
// Key-setting dialog: the set's normal, over, down, disable (or normal), then down as selected.
constexpr Looks PAGE_SET_LOOKS{0, 1, 2, 3, 2};
// Differs from PAGE_SET_LOOKS only in the last place: selected falls back to normal.
constexpr Looks MASK_LOOKS{0, 1, 2, 3, 0};

// The pattern must cover the whole key, not just a part of it: "FUNC_G[1-9]" takes FUNC_G3 but not
// FUNC_G10. Matching is case-sensitive, and a pattern that does not compile matches nothing.
bool Matches(const QString& key, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(key).hasMatch();
}

ControlPlan Picture(const QString& bitmap, bool shown) {
    ControlPlan plan;
    plan.kind = Kind::Picture;
    plan.picture = bitmap;
    plan.shown = shown;
    return plan;
}

// lightKey may be empty, for a label that is never shown or one whose caption the caller then puts
// in fixedText, as for RGBStatic.
ControlPlan Label(const QString& lightKey, bool shown) {
    ControlPlan plan;
    plan.kind = Kind::Label;
    plan.lightKey = lightKey;
    plan.shown = shown;
    return plan;
}

// The lighting panel as the window shows it with the light switch on and effect 1 chosen:
// brightness, speed, direction and the effect colour group; the other groups hidden.
ControlPlan PlanLightingControl(const QString& key, bool& known) {
    // Set first so that each early return below counts as a match; only the end of the chain
    // clears it again. The key must start with CONTROL_, which the caller checks, since the prefix
    // is cut off by length without another look.
    known = true;
    const QString name = key.mid(QStringLiteral("CONTROL_").size());
    if (name == QLatin1String("DengStatic")) {
        return Label(QStringLiteral("Deng"), true);
    }
    if (name == QLatin1String("DengStaPic")) {
        return Picture(QStringLiteral("dengdown.bmp"), true);
    }
    if (name == QLatin1String("UsbStatic")) {
        return Label(QStringLiteral("Usb"), true);
    }
    if (name == QLatin1String("LightStatic")) {
        return Label(QStringLiteral("Light"), true);
    }
    if (name == QLatin1String("SpeedStatic")) {
        return Label(QStringLiteral("Speed"), true);
    }
    if (name == QLatin1String("BLFXStatic2")) {
        return Label(QStringLiteral("FX"), true);
    }
    if (name == QLatin1String("BLFXLStaPic2")) {
        return Picture(QStringLiteral("leftdown.bmp"), true);
    }
    if (name == QLatin1String("BLFXRStaPic2")) {
        return Picture(QStringLiteral("rightup.bmp"), true);
    }
    if (name == QLatin1String("LightSlider") || name == QLatin1String("SpeedSlider")) {
        ControlPlan plan;
        plan.kind = Kind::Slider;
        // One branch serves both sliders, so this flag picks the range, position and picture
        // together. Brightness runs to 5 and speed to 4.
        const bool brightness = name == QLatin1String("LightSlider");
        plan.sliderMax = brightness ? 5 : 4;
        // Speed is drawn reversed, as 4 minus the value. At speed 2 both ways of counting give 2,
        // so the reversal doesn't show in the number; speed 1 would need position 3.
        plan.sliderPos = brightness ? 4 : 2; // brightness 4, speed 2 (shown at position 4 − 2)
        plan.picture = brightness ? QStringLiteral("4.bmp") : QStringLiteral("8.bmp");
        return plan;
    }
    if (name == QLatin1String("XGcombox") || name == QLatin1String("umCombo")) {
        ControlPlan plan;
        plan.kind = Kind::Combo;
        // Both combos are planned, but only the effect list is visible in the state drawn here.
        plan.shown = name == QLatin1String("XGcombox");
        return plan;
    }
    if (name.endsWith(QLatin1String("Button"))) { // colour buttons
        ControlPlan plan;
        plan.kind = Kind::ColourButton;
        plan.shown = name == QLatin1String("HXysButton");
        return plan;
    }
    // Groups that differ only in their prefix share the tests below, and this flag decides which
    // one is visible. HXysStatic becomes a shown "Color" label, while FYysStatic gets the same
    // label hidden. USERysStatic lacks the prefix and so is hidden too.
    const bool effectGroup = name.startsWith(QLatin1String("HX"));
    if (Matches(name, "(HX|FY|TS|CD)(ys|YS)Static") || name == QLatin1String("USERysStatic")) {
        return Label(QStringLiteral("Color"), effectGroup);
    }
    if (Matches(name, "(HX|FY|TS|CD)(sjs|SJS)Static")) {
        return Label(QStringLiteral("DC"), effectGroup);
    }
    if (Matches(name, "(HX|FY|TS|CD)(sjs|SJS)StaPic")) {
        return Picture(QStringLiteral("sjsup.bmp"), effectGroup);
    }
    if (name == QLatin1String("USERjsStatic")) {
        return Label(QStringLiteral("JColor"), false);
    }
    if (name == QLatin1String("USERgjStatic")) {
        return Label(QStringLiteral("Tool"), false);
    }
    if (name == QLatin1String("USERgjStaPic1")) {
        return Picture(QStringLiteral("user1down.bmp"), false);
    }
    if (name == QLatin1String("USERgjStaPic2")) {
        return Picture(QStringLiteral("user2up.bmp"), false);
    }
    // Paired by position with choiceBitmaps: LVPIC is at index 2 and gets lv.bmp. Both lists must
    // keep the same length and order, or a choice gets another's bitmap or an index past the end.
    const QStringList choices{QStringLiteral("HONGPIC"), QStringLiteral("HUANGPIC"), QStringLiteral("LVPIC"),
                              QStringLiteral("LANPIC")};
    const QStringList choiceBitmaps{QStringLiteral("hongok.bmp"), QStringLiteral("huang.bmp"), QStringLiteral("lv.bmp"),
                                    QStringLiteral("lan.bmp")};
    if (const auto choice = choices.indexOf(name); choice >= 0) {
        return Picture(choiceBitmaps[choice], false);
    }
    if (Matches(name, "Color[1-8]")) {
        return Picture(name + QStringLiteral(".bmp"), false);
    }
    // A picture in spite of its suffix, so it must be tested before the catch-all for names ending
    // in Static.
    if (name == QLatin1String("JDTStatic")) {
        return Picture(QStringLiteral("jdt1.bmp"), false); // busy picture: shown only while applying
    }
    if (Matches(name, "FY(djcf|ggcf)StaPic")) {
        return Picture(QStringLiteral("sjsup.bmp"), false);
    }
    if (name == QLatin1String("RGBStatic")) {
        ControlPlan plan = Label({}, false);
        plan.fixedText = QStringLiteral("RGB");
        return plan;
    }
    // Must stay after all the named cases: placed higher, it would turn RGBStatic, JDTStatic and
    // the USER labels into empty hidden labels. Both spellings of the suffix are accepted.
    if (name.endsWith(QLatin1String("Static")) || name.endsWith(QLatin1String("Statc"))) {
        return Label({}, false); // laid out but never shown
    }
    // Reached by names such as OK and CANCEL, left over from CONTROL_OK and CONTROL_CANCEL. The
    // empty plan returned with it carries no meaning; the caller must look at known first.
    known = false;
    return {};
}

// Leaves kind as a new ControlPlan has it, so changing that default would change the buttons
// planned through here. Without a textKey the button has no caption unless the caller sets one.
ControlPlan Button(const Looks& looks, const QString& textKey = {}) {
    ControlPlan plan;
    plan.looks = looks;
    plan.textKey = textKey;
    return plan;
}

} // namespace

// True for CONTROL_BLFXStatic, false for CONTROL_BLFXStatic2. The lighting plan names only the
// forms ending in 2, and PlanMainControl doesn't call this check: given the form without the 2, it
// would plan a hidden label or a plain button.
bool IsPlacementVariant(const QString& key) {
    return key.startsWith(QLatin1String("CONTROL_BLFX")) && !key.endsWith(QLatin1Char('2'));
}

// Never reports an unknown key: whatever no test takes becomes a plain button without a caption.
ControlPlan PlanMainControl(const QString& key) {
    if (key.startsWith(QLatin1String("CONTROL_"))) {
        bool known = false;
        ControlPlan lighting = PlanLightingControl(key, known);
        // A CONTROL_ key the lighting panel doesn't know goes on to the tests below, which is how
        // CONTROL_OK and CONTROL_CANCEL get their captions. CONTROL2_APPLY lacks the underscore
        // after CONTROL and never enters this branch.
        if (known) {
            return lighting;
        }
    }
    if (Matches(key, "COLOR_[RGB]")) {
        ControlPlan plan;
        plan.kind = Kind::Edit;
        plan.fixedText = QStringLiteral("255");
        return plan;
    }
    if (key == QLatin1String("LEFT_ARROW") || key == QLatin1String("RIGHT_ARROW")) {
        ControlPlan plan;
        plan.kind = Kind::Arrow;
        return plan;
    }
    // Exactly three upper-case hex digits: KEY_01E matches, KEY_1E doesn't. KEY_FN fits neither
    // the length nor the digits and so is named apart.
    if (Matches(key, "KEY_[0-9A-F]{3}") || key == QLatin1String("KEY_FN") || Matches(key, "FUNC_REPORT[1-4]") ||
        key == QLatin1String("FLIP_1") || key == QLatin1String("FLIP_2")) {
        ControlPlan plan = Button(KEY_LOOKS);
        plan.selected = key == QLatin1String("FUNC_REPORT1"); // the active report rate
        return plan;
    }
    if (Matches(key, "FUNC_G[1-9]")) {
        ControlPlan plan = Button(KEY_LOOKS);
        // The pattern guarantees a last character from 1 to 9, so digitValue can't return -1.
        // FUNC_G3 gets the caption A3, while G6 to G9 stay without one.
        const int n = key.back().digitValue();
        if (n <= 5) {
            plan.fixedText = QStringLiteral("A%1").arg(n); // bank A captions
        }
        return plan;
    }
    if (Matches(key, "FUNC_D[1-6]")) {
        ControlPlan plan = Button(KEY_LOOKS);
        // KEY_LOOKS gives disabled buttons picture 0, so these look normal although they are
        // disabled.
        plan.disabled = true; // with the flip setting 0 the F keys are active, D1–D6 not
        return plan;
    }
    if (Matches(key, "FUNC_PROFILE[1-3]")) {
        // The last digit completes the caption key: FUNC_PROFILE2 gives PROFILE_2. FUNC_PROFILES
        // doesn't fit the digit pattern and has its own case below.
        ControlPlan plan = Button(KEY_LOOKS, QStringLiteral("PROFILE_") + key.back());
        plan.selected = key.back() == QLatin1Char('1'); // the active profile
        return plan;
    }
    if (key == QLatin1String("FUNC_DEFAULT")) {
        return Button(KEY_LOOKS, QStringLiteral("PROFILE_DEFAULT"));
    }
    if (key == QLatin1String("FUNC_SWITCH")) {
        ControlPlan plan = Button(KEY_LOOKS, QStringLiteral("MAIN_SWITCH_FUNCTION_TEXT"));
        plan.format = 36;
        return plan;
    }
    if (key == QLatin1String("FUNC_PROFILES")) {
        ControlPlan plan = Button(PLAIN_LOOKS, QStringLiteral("DEFAULT_PROFILE_NAME"));
        plan.format = 40;
        plan.slanted = true;
        return plan;
    }
    if (key == QLatin1String("FUNC_MACRO")) {
        return Button(PLAIN_LOOKS, QStringLiteral("PROFILE_MACRO"));
    }
    if (key == QLatin1String("CONTROL_OK")) {
        return Button(PLAIN_LOOKS, QStringLiteral("PROFILE_OK"));
    }
    if (key == QLatin1String("CONTROL_CANCEL")) {
        return Button(PLAIN_LOOKS, QStringLiteral("PROFILE_CANCLE"));
    }
    if (key == QLatin1String("CONTROL2_APPLY")) {
        ControlPlan plan = Button(APPLY_LOOKS, QStringLiteral("PROFILE_APPLY"));
        plan.disabled = true; // nothing to apply yet
        return plan;
    }
    if (key == QLatin1String("VELDOR_LINK")) {
        ControlPlan plan = Button(LINK_LOOKS);
        plan.linkCaption = true;
        return plan;
    }
    if (key == QLatin1String("VELDOR_VER")) {
        ControlPlan plan = Button(FLAT_LOOKS);
        plan.disabled = true;
        plan.pointSize = 8;
        plan.format = 36;
        return plan;
    }
    if (Matches(key, "LOCK_(CAPS|NUM|SCROLL)")) {
        ControlPlan plan = Button(LOCK_LOOKS);
        plan.disabled = true;
        return plan;
    }
    if (key == QLatin1String("LOCK_AB")) {
        // Not disabled, unlike the three lock indicators above, though it uses the same pictures.
        return Button(LOCK_LOOKS);
    }
    if (key == QLatin1String("FLIP_0")) {
        return Button(FLIP_LED_LOOKS);
    }
    return Button(PLAIN_LOOKS); // the window buttons (help, close, minimise, menu, web buttons)
}

// All cases fill in the one plan below, so its point size of 9 and the page looks hold unless a
// case replaces them. An unknown key keeps these defaults and gets no caption.
ControlPlan PlanCompositeControl(const QString& key) {
    ControlPlan plan;
    plan.pointSize = 9;
    plan.looks = PAGE_SET_LOOKS;
    // Works on the shared plan by reference but returns a copy, so anything else a case needs must
    // be set before the call.
    const auto label = [&](const char* textKey, Page page) {
        plan.kind = Kind::Label;
        plan.textKey = QLatin1String(textKey);
        plan.page = page;
        return plan;
    };
    // Labels of the pages and the dialog's title.
    if (key == QLatin1String("KEY_SETTING")) {
        return label("KEY_SETTING_TISHI", Page::All);
    }
    if (key == QLatin1String("TISHI_SINGLE_STATIC")) {
        return label("SINGLE_STATIC", Page::Key);
    }
    if (key == QLatin1String("FUNC_KEY_RADIO_KB_STATIC")) {
        return label("IDS_MACRO_KB_KEY", Page::Key);
    }
    if (key == QLatin1String("FUNC_KEY_RADIO_MOU_STATIC")) {
        return label("IDS_MACRO_MOU_KEY", Page::Key);
    }
    if (key == QLatin1String("MARCO_NAME_SETTING")) {
        return label("MACRO_NAME_SETTING", Page::Macro);
    }
    if (key == QLatin1String("FUNC_MACRO_CYCLES_PROMPT")) {
        return label("MACRO_CYCLES", Page::Macro);
    }
    if (key == QLatin1String("FUNC_MACRO_RECORD_DELAY2")) {
        return label("RECORD_DELAY", Page::Macro);
    }
    if (key == QLatin1String("FUNC_MACRO_MEMORY")) {
        plan.fixedText = QStringLiteral("Macro memory: 60 of 8192 bytes"); // as the page fills it in
        plan.kind = Kind::Label;
        plan.page = Page::Macro;
        return plan;
    }
    if (key == QLatin1String("MEDIA_SETTING_TISHI")) {
        return label("MEDIA_EDIT_TISHI", Page::Media);
    }
    if (key == QLatin1String("FUNCTION_KEY_SETTING_TISHI")) {
        return label("FUNCTION_TISHI", Page::Function);
    }
    // Standard controls of the pages.
    const auto control = [&](Kind kind, Page page) {
        plan.kind = kind;
        plan.page = page;
        return plan;
    };
    if (key == QLatin1String("FUNC_KEY_INPUT")) {
        plan.pointSize = 18;
        return control(Kind::Edit, Page::Key);
    }
    if (key == QLatin1String("FUNC_KEY_RADIO_KB")) {
        // Goes with the disabled mouse combo below: the keyboard option is the checked one of the
        // pair, so the two cases must change together.
        plan.selected = true;
        return control(Kind::Check, Page::Key);
    }
    if (key == QLatin1String("FUNC_KEY_RADIO_MOU")) {
        return control(Kind::Check, Page::Key);
    }
    if (key == QLatin1String("FUNC_KEY_COMBO_MOU")) {
        plan.disabled = true; // the keyboard option is checked
        plan.textKey = QStringLiteral("IDS_KEYBOARD_MOU_LEFT");
        plan.pointSize = 12;
        return control(Kind::Combo, Page::Key);
    }
    if (key == QLatin1String("FUNC_MEDIA_SELECT")) {
        plan.textKey = QStringLiteral("MEDIA_PALY_PAUSE_2");
        plan.pointSize = 12;
        return control(Kind::Combo, Page::Media);
    }
    if (key == QLatin1String("FUNC_FUNCTION_SELECT")) {
        plan.textKey = QStringLiteral("FUNC_KEY_DESC1");
        plan.pointSize = 12;
        return control(Kind::Combo, Page::Function);
    }
    // The skin puts the macro combo (1126) under FUNC_MACRO_LIST and the event list (1019) under
    // FUNC_MACRO_LIST2.
    if (key == QLatin1String("FUNC_MACRO_LIST")) {
        plan.textKey = QStringLiteral("MACRO_DEFAULT_NAME");
        plan.pointSize = 12;
        return control(Kind::Combo, Page::Macro);
    }
    if (key == QLatin1String("FUNC_MACRO_CYCLES")) {
        plan.fixedText = QStringLiteral("1");
        return control(Kind::Edit, Page::Macro);
    }
    if (key == QLatin1String("FUNC_MACRO_LIST2")) {
        plan.pointSize = 8;
        return control(Kind::List, Page::Macro);
    }
    if (key == QLatin1String("FUNC_MACRO_RECORD_DELAY")) {
        return control(Kind::Check, Page::Macro);
    }
    // Picture buttons.
    if (key == QLatin1String("CONTROL_MASK")) {
        plan.looks = MASK_LOOKS;
        plan.pictureSet = -1;
        plan.disabled = true;
        return plan;
    }
    if (key == QLatin1String("CONTROL_TITLE")) {
        plan.disabled = true;
        return plan;
    }
    // These buttons differ only in their captions; looks, point size and page stay as set at the
    // top or by default.
    const struct {
        const char* key;
        const char* text;
    } pageButtons[] = {{"CONTROL_KEY", "SINGLE_KEY"},    {"CONTROL_MACRO", "MACRO_SETTING"},
                       {"CONTROL_MEDIA", "MULTI_MEDIA"}, {"CONTROL_FUNCTION", "FUNCTION_KEY"},
                       {"CONTROL_OK", "MACRO_OK"},       {"CONTROL_CANCEL", "MACRO_CANCLE"}};
    for (const auto& button : pageButtons) {
        if (key == QLatin1String(button.key)) {
            plan.textKey = QLatin1String(button.text);
            return plan;
        }
    }
    if (key == QLatin1String("CONTROL2_APPLY")) {
        plan.textKey = QStringLiteral("PROFILE_APPLY");
        plan.disabled = true; // nothing changed yet
        return plan;
    }
    if (key == QLatin1String("CONTROL_CLEAR") || key == QLatin1String("CONTROL_OSK")) {
        plan.page = Page::Key;
        return plan;
    }
    // Takes what is left of the FUNC_MACRO_ names. The labels, lists, cycle count and delay check
    // share the prefix and must be tested above, or they would be drawn as buttons of the macro
    // set.
    if (key.startsWith(QLatin1String("FUNC_MACRO_"))) {
        plan.pictureSet = 1; // the macro set
        plan.page = Page::Macro;
        // An exact comparison, so the other macro buttons keep no caption and the size of 9.
        if (key == QLatin1String("FUNC_MACRO_RECORD")) {
            plan.textKey = QStringLiteral("A_RECORD");
            plan.pointSize = 8;
        }
        return plan;
    }
    return plan;
}

// Here too an unknown key gives a button without a caption. The point size is left at its default,
// unlike the 9 of the key-setting dialog.
ControlPlan PlanProfileControl(const QString& key) {
    ControlPlan plan;
    // Same values as APPLY_LOOKS, so the disabled Apply button below is drawn with picture 3.
    plan.looks = {0, 1, 2, 3, 0};
    if (key == QLatin1String("PROGRAM_LIST")) {
        plan.kind = Kind::List;
        return plan;
    }
    if (key == QLatin1String("CONTROL_OK")) {
        plan.textKey = QStringLiteral("PROFILE_OK");
    } else if (key == QLatin1String("CONTROL_CANCEL")) {
        plan.textKey = QStringLiteral("PROFILE_CANCLE");
    } else if (key == QLatin1String("CONTROL2_APPLY")) {
        plan.textKey = QStringLiteral("PROFILE_APPLY");
        plan.disabled = true;
    }
    return plan;
}

} // namespace skingallery

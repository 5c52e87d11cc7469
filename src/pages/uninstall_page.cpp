/*
 * Builds the confirmation page shown before removal. The constructor looks up the installation and
 * the processes running from its folder once. Draw then rebuilds the layout each frame from that
 * cached state. It first measures the title and body to get the whole block's height and lets
 * Layout::MainBlockTop place that block above the footer. It then draws from top to bottom,
 * advancing y by the same amounts it summed. The footer either closes the wizard or, when an
 * installation was found and the product is not busy, hands that installation to the progress
 * page.
 */
#include "uninstall_page.h"

#include <string>
#include <utility>

#include "core/common/text.h"
#include "page_layout.h"
#include "pages.h"
#include "progress_page.h"
#include "shell/chrome.h"
#include "ui/icons.h"
#include "ui/text_style.h"
#include "ui/widgets.h"

namespace Ravenquill::Pages {
namespace {

using Layout::MeasureRounded;
using Ui::Rect;
using Ui::TextStyle;

// Side of the square icon tile at the top of the block. With IconInset 22 on each side, the trash
// glyph gets a 68 - 2×22 = 24 px box.
constexpr float IconTile = 68;
constexpr float IconInset = 22;  // the trash can's box inside the tile
constexpr float CardRadius = 8;
constexpr float IconToTitle = 92;  // from the tile's top to the title's
constexpr float TitleGap = 12;
constexpr float CardGap = 24;
constexpr float CardHeight = 104;
constexpr float CardInset = 16;
constexpr float WarningGap = 16;
constexpr float WarningHeight = 42;
constexpr float CheckboxGap = 20;
constexpr float CheckboxHeight = 21;
// The checkbox row plus the gap above it, 20 + 21 = 41, so Draw can add it to the block height in
// one step.
constexpr float CheckboxBlock = CheckboxGap + CheckboxHeight;
constexpr float BlockGap = 26;  // above the footer

const wchar_t RemoveLabel[] = L"Удалить";
const wchar_t CancelLabel[] = L"Отмена";

// Title style with wrapping on, so a long product name breaks into lines; Draw measures it at the
// full content width with this same style.
TextStyle TitleStyle(const Ui::Theme& theme) {
    TextStyle style = Layout::TitleStyle(theme);
    style.Wrap = true;
    return style;
}
TextStyle LabelStyle(const Ui::Theme& theme) {
    return TextStyle(Layout::BodyFamily, 11.5f, Layout::Regular, theme.TextMuted);
}
TextStyle ValueStyle(const Ui::Theme& theme) {
    return TextStyle(Layout::BodyFamily, 13, Layout::Regular, theme.Text, false, 0, true);
}
TextStyle WarningStyle(const Ui::Theme& theme) {
    return TextStyle(Layout::BodyFamily, 13, Layout::Regular, theme.Warning, false, 0, true);
}

// Fills and then outlines the same rounded rect, so the 1-px border lies over the fill's edge;
// used for the icon tile, the record card and the warning.
void DrawCard(Ui::Canvas& canvas, const Rect& rect, std::uint32_t fill, std::uint32_t outline) {
    canvas.FillRoundedRect(rect, CardRadius, fill);
    canvas.StrokeRoundedRect(rect, CardRadius, outline, 1);
}

}  // namespace

UninstallPage::UninstallPage(Shell::Wizard& wizard, std::shared_ptr<Core::EngineServices> engines)
    : wizard_(wizard), theme_(wizard.Theme), engines_(std::move(engines)) {
    // The lookup uses the manifest and the directory chosen in the wizard's options. Its result is
    // kept for the page's lifetime, so a later change of those options does not refresh it.
    found_ = engines_->FindInstallation(*wizard_.Manifest, wizard_.Options.InstallDir);
    // Running processes are searched for only when an installation was found, so running_ stays
    // empty otherwise and the warning never shows without the record card.
    if (found_) running_ = engines_->FindProcessesInDirectory(found_->Record.InstallDir);
}

void UninstallPage::Draw(Ui::Canvas& canvas, Ui::Input& input) {
    const Core::InstallRecord* record = Record();
    const Rect c = Shell::Chrome::ContentRect;
    const float w = c.Right - c.Left;

    const std::wstring title =
        record ? L"Удалить " + wizard_.Manifest->ProductName + L"?" : std::wstring(L"Установка не найдена");
    const wchar_t* body = record ? L"Будут удалены файлы приложения, ярлыки и запись в списке установленных "
                                   L"программ. Это действие нельзя отменить."
                                 : L"Не удалось найти сведения об установленной версии. Возможно, приложение "
                                   L"уже удалено.";
    const TextStyle titleStyle = TitleStyle(theme_);
    const TextStyle bodyStyle = Layout::BodyStyle(theme_);
    const float bodyW = w - Layout::BodyWrapInset;
    const float titleH = MeasureRounded(canvas, title, titleStyle, w).second;
    const float bodyH = MeasureRounded(canvas, body, bodyStyle, bodyW).second;
    // warnH is non-zero only when processes are running, which implies a found record, so the
    // warning is counted in the height in exactly the case it is drawn below.
    const float warnH = running_.empty() ? 0 : WarningHeight;

    // IconToTitle covers the 68-px tile and the gap under it. Example with a record and a warning:
    // block = titleH + 92 + 12 + bodyH + 104 + 24 + 41 + 42 + 16. Each addend must match a y step
    // below, or the block is placed wrongly.
    float block = titleH + IconToTitle + TitleGap + bodyH;
    if (record) block += CardHeight + CardGap + CheckboxBlock;
    if (warnH > 0) block += warnH + WarningGap;
    float y = Layout::MainBlockTop(c, block, BlockGap);

    DrawCard(canvas, {c.Left, y, c.Left + IconTile, y + IconTile}, theme_.Panel, theme_.Border);
    canvas.DrawPath(Ui::Icons::Trash,
                    {c.Left + IconInset, y + IconInset, c.Left + IconTile - IconInset, y + IconTile - IconInset},
                    theme_.Error, 1.4f);

    // Steps from the tile's top straight to the title's top, the same 92 px counted in block.
    y += IconToTitle;
    canvas.DrawText(title, {c.Left, y, c.Right, y + titleH}, titleStyle);
    y += titleH + TitleGap;
    canvas.DrawText(body, {c.Left, y, c.Left + bodyW, y + bodyH}, bodyStyle);
    y += bodyH;

    if (record) {
        y += CardGap;
        const float t = y;
        DrawCard(canvas, {c.Left, t, c.Right, t + CardHeight}, theme_.Panel, theme_.Border);
        const float left = c.Left + CardInset;
        const float right = c.Right - CardInset;
        TextStyle heading = ValueStyle(theme_);
        heading.Weight = Layout::Semibold;
        // Three fixed text rows sit inside the 104-px card, measured from its top: the heading at
        // 14–32, the folder at 38–56 and the file count at 64–80.
        canvas.DrawText(record->ProductName + L" " + record->Version + L" · " + record->Publisher,
                        {left, t + 14, right, t + 32}, heading);
        canvas.DrawText(record->InstallDir, {left, t + 38, right, t + 56}, ValueStyle(theme_));
        canvas.DrawText(Text::Decimal(record->Files.size()) + L" файлов", {left, t + 64, right, t + 80},
                        LabelStyle(theme_));
        y += CardHeight;

        if (!running_.empty()) {
            y += WarningGap;
            DrawCard(canvas, {c.Left, y, c.Right, y + WarningHeight}, theme_.WarningSoft, theme_.Warning);
            canvas.DrawPath(Ui::Icons::Warning, {c.Left + 14, y + 13, c.Left + 30, y + 29}, theme_.Warning, 1.3f);
            // Joins the names with commas and no leading separator, so processes A and B give "A,
            // B".
            std::wstring names;
            for (const Core::LockingProcess& process : running_)
                names += (names.empty() ? L"" : L", ") + process.Name();
            canvas.DrawTextVCenter(
                L"Приложение запущено: " + names + L". Установщик предложит закрыть его перед удалением.",
                {c.Left + 40, y, c.Right - 14, y + WarningHeight}, WarningStyle(theme_));
            y += WarningHeight;
        }

        y += CheckboxGap;
        // When Checkbox reports true, the page flips KeepData itself; the box is drawn from the
        // value stored in the wizard's options.
        if (canvas.Checkbox(input, theme_, {c.Left + 2, y, c.Right, y + CheckboxHeight},
                            L"Сохранить пользовательские данные и настройки", wizard_.Options.KeepData, true))
            wizard_.Options.KeepData = !wizard_.Options.KeepData;
    }

    // The text button is handled before the primary one.
    Ui::Widgets widgets{theme_, canvas, input};
    const Layout::FooterButtons footer = Layout::LayoutFooterButtons(canvas, widgets, c, RemoveLabel, CancelLabel);
    if (widgets.TextButton(footer.Secondary, CancelLabel)) wizard_.RequestClose();
    // found_ is dereferenced only after PrimaryButton returns true, by short-circuit evaluation.
    // The button gets found_.has_value() as its enabled flag.
    if (widgets.PrimaryButton(footer.Primary, RemoveLabel, found_.has_value()) &&
        !wizard_.RefuseWhileProductBusy(found_->Record.ProductId, found_->Record.PerMachine))
        wizard_.Show(ProgressPage::Create(wizard_, engines_, *found_));
}

// Each call builds a new page, so the installation and process lookups in the constructor run
// again.
std::shared_ptr<Shell::IPage> MakeUninstallPage(Shell::Wizard& wizard) {
    return std::make_shared<UninstallPage>(wizard, wizard.Engines);
}

}  // namespace Ravenquill::Pages

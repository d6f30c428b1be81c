/*
 * Qt GUI tests that drive the options dialog against a fixture holding an options record, a
 * settings store and a recorder of shown messages and queued answers. Each test builds a fresh
 * TWindowFixture, sets options or stored themes before the dialog reads them, then works the
 * controls and the OK, Cancel, New, Delete or Save buttons. Afterwards it compares the options
 * record with a byte-level dump of every value under Software\Driftscope. Input, colour, font and
 * options dialogs are answered by callbacks registered with WhenShown before the click that opens
 * them.
 */
#include "../support/item_ids.h"
#include "base/configuration.h"
#include "base/theme_texts.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/options/options_window.h"
#include "ui/widgets/panel_button.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <map>

using namespace driftscope;
using driftscope::gui_test::TWindowFixture;
using driftscope::gui_test::WhenShown;

namespace {

using TStoreDump = std::map<std::string, std::vector<std::uint8_t>>;

// Walks one key depth first. Each value is stored under "key|name", for example
// "Software\\Driftscope|theme", and subkeys are appended with a backslash, so themes\Dark is
// included as well.
void Dump(IRegistry& registry, const std::string& key, TStoreDump& dump) {
    for (const TRegValue& v : registry.EnumValues(TRootKey::CurrentUser, key).value) {
        std::vector<std::uint8_t> bytes = v.data;
        // The value kind goes in front of the data bytes. Two values with equal bytes but
        // different kinds then compare unequal.
        bytes.insert(bytes.begin(), static_cast<std::uint8_t>(v.kind));
        dump[key + "|" + v.name] = bytes;
    }
    for (const std::string& sub : registry.EnumKeys(TRootKey::CurrentUser, key).value) {
        Dump(registry, key + "\\" + sub, dump);
    }
}

// Every value of the settings store.
TStoreDump Dump(IRegistry& registry) {
    // Dumps start at the program's root key, so every theme subkey is covered by one comparison.
    TStoreDump dump;
    Dump(registry, "Software\\Driftscope", dump);
    return dump;
}

// Fails the test if no button has this caption or if its action is disabled. Otherwise it triggers
// the action directly instead of clicking with the mouse.
void Click(TfrmOptions& dialog, const char* caption) {
    TPanelButton* button = dialog.Button(caption);
    QVERIFY(button != nullptr);
    QVERIFY(button->Action()->isEnabled());
    button->Action()->trigger();
}

// A stored theme "Dark" in use, with a colour of its own.
void UseDarkTheme(TWindowFixture& fixture) {
    // Starts from the default theme and changes one colour, so later checks can tell Dark from the
    // default by navigationTreeColor alone.
    TTheme dark;
    dark.navigationTreeColor = 0x202020;
    TConfiguration::SaveTheme("Dark", dark);
    // The theme in use is written straight into the store. LoadSettings then reads it into the
    // fixture's options, which is why options.theme reads "Dark" afterwards.
    fixture.registry.WriteValue(TRootKey::CurrentUser, "Software\\Driftscope",
                                TRegValue::FromString("theme", "Dark"));
    TConfiguration::LoadSettings();
}

std::string StoredTheme(TWindowFixture& fixture) {
    return fixture.registry.ReadValue(TRootKey::CurrentUser, "Software\\Driftscope", "theme")
        .value.AsString();
}

} // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The options are set before the dialog is built because the controls take their state from
    // the options at construction. With runBaselineWizard false, the day field is disabled but
    // still shows 30.
    void showsTheOptionsInTheirControls() {
        TWindowFixture fixture;
        fixture.options.outputDelimiter = ',';
        fixture.options.webSearch = 2;
        fixture.options.dateFormat = 7;
        fixture.options.runBaselineWizard = false;
        TfrmOptions dialog;
        QCOMPARE(dialog.Tabs()->count(), 5);
        QCOMPARE(dialog.Tabs()->currentIndex(), 0);
        QCOMPARE(dialog.Tabs()->tabText(3), QString("Themes"));
        QCOMPARE(dialog.DelimiterList()->currentText(), QString(","));
        QCOMPARE(dialog.findChild<QComboBox*>("cboWebSearch")->currentText(),
                 QString("Windows Live"));
        QVERIFY(dialog.findChild<QRadioButton*>("rbShort")->isChecked());
        QVERIFY(dialog.findChild<QRadioButton*>("rbShort")->text().startsWith("Short  ("));
        QVERIFY(!dialog.DayField()->isEnabled());
        QCOMPARE(dialog.DayField()->text(), QString("30"));
        QCOMPARE(dialog.GeneralList()->count(), 18);
        QCOMPARE(dialog.GeneralList()->currentRow(), 0);
        QCOMPARE(dialog.PromptList()->count(), 5);
        QCOMPARE(dialog.PromptList()->item(2)->text(),
                 QString("Prompt before using Windows Registry Editor"));
        QCOMPARE(dialog.FolderField(0)->text(),
                 QString::fromStdString(fixture.options.folders.baselines));
        QVERIFY(dialog.FolderField(0)->isReadOnly());
        QCOMPARE(dialog.ThemeList()->currentText(), QString("(Default)"));
        QCOMPARE(dialog.FontLabels()[1]->text(), QString("Tahoma, 10, [Bold]"));
        QCOMPARE(dialog.ColorPanels().size(), std::size_t{14});
        // A changed check mark selects its entry.
        dialog.GeneralList()->item(4)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog.GeneralList()->currentRow(), 4);
    }

    // The first dialog's OK writes every value not yet stored. A second OK with untouched controls
    // must then leave the whole dump unchanged, kinds included, and keep the options record as it
    // was.
    void okWithoutChangesLeavesTheStoresValuesEqual() {
        TWindowFixture fixture;
        UseDarkTheme(fixture);
        fixture.options.outputDelimiter = '|';
        fixture.options.iconsEnabled = false;
        {
            // The first OK writes what was absent.
            TfrmOptions dialog;
            Click(dialog, "OK");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The snapshot is taken only after the first OK, so values written for the first time are
        // not counted as changes.
        const TStoreDump before = Dump(fixture.registry);
        const TApplicationOptions record = fixture.options;
        TfrmOptions dialog;
        dialog.show();
        // The theme named in the options is preselected in the list.
        QCOMPARE(dialog.ThemeList()->currentText(), QString("Dark"));
        Click(dialog, "OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(Dump(fixture.registry) == before);
        QCOMPARE(fixture.options.theme, record.theme);
        QVERIFY(fixture.options.themeData == record.themeData);
        // The Dark theme's own colour survives the round trip through the controls.
        QCOMPARE(fixture.options.themeData.navigationTreeColor, TColor{0x202020});
        QCOMPARE(fixture.options.outputDelimiter, '|');
        QCOMPARE(fixture.options.iconsEnabled, false);
        QCOMPARE(fixture.options.baselineWizardDays, record.baselineWizardDays);
        QCOMPARE(fixture.options.folders.reports, record.folders.reports);
    }

    // Three controls are changed, yet Cancel must leave both the store and the options at their
    // defaults: auto refresh off and a tab delimiter.
    void cancelWritesNothing() {
        TWindowFixture fixture;
        const TStoreDump before = Dump(fixture.registry);
        TfrmOptions dialog;
        dialog.findChild<QCheckBox*>("chkAutoRefreshCurrent")->setChecked(true);
        dialog.DelimiterList()->setCurrentIndex(1);
        dialog.PromptList()->item(0)->setCheckState(Qt::Unchecked);
        Click(dialog, "Cancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(Dump(fixture.registry) == before);
        QCOMPARE(fixture.options.autoRefreshCurrent, false);
        QCOMPARE(fixture.options.outputDelimiter, '\t');
    }

    // Three typed texts are each refused on OK: a lone quote, a quote followed by another
    // character, and a non-ASCII letter. Each refusal shows exactly one warning, keeps the dialog
    // open and brings tab 0 forward. The store and options are not touched, and the auto refresh
    // box, though checked, is not applied.
    void okRefusesADelimiterThatWouldMakeUnreadableReports() {
        TWindowFixture fixture;
        const TStoreDump before = Dump(fixture.registry);
        TfrmOptions dialog;
        dialog.show();
        dialog.findChild<QCheckBox*>("chkAutoRefreshCurrent")->setChecked(true);
        QComboBox* delimiter = dialog.DelimiterList();
        for (const QString& typed : {QString("\""), QString("\"x"), QString::fromUtf8("\u00e9")}) {
            // Cleared for each attempt so the count below covers only this attempt's messages.
            fixture.ui.shown.clear();
            // Tab 3 is made current so the jump back to tab 0 can be observed.
            dialog.Tabs()->setCurrentIndex(3);
            delimiter->clearEditText();
            delimiter->lineEdit()->insert(typed); // as typed, through the field's checks
            QCOMPARE(delimiter->currentText(), typed);
            Click(dialog, "OK");
            QCOMPARE(fixture.ui.shown.size(), std::size_t{1});
            QCOMPARE(fixture.ui.shown[0].kind, TMsgKind::Warning);
            // rfind with position 0 succeeds only for a match at the start, so this is a prefix
            // test on the warning text.
            QVERIFY2(fixture.ui.shown[0].text.rfind("The delimiter cannot be ", 0) == 0,
                     fixture.ui.shown[0].text.c_str());
            QVERIFY2(dialog.isVisible(), "the dialog stays open");
            // The tab of the field refused comes to the front.
            QCOMPARE(dialog.Tabs()->currentIndex(), 0);
            QVERIFY(Dump(fixture.registry) == before);
            QCOMPARE(fixture.options.outputDelimiter, '\t');
            QCOMPARE(fixture.options.autoRefreshCurrent, false);
        }
        // Once a plain one-character delimiter is given, OK accepts. The auto refresh change made
        // before the refusals is applied in the same step.
        delimiter->setEditText(";");
        Click(dialog, "OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(fixture.options.outputDelimiter, ';');
        QCOMPARE(fixture.options.autoRefreshCurrent, true);
        QVERIFY(fixture.ui.errors.empty());
    }

    // The name "DARK" differs from the stored "Dark" only in case and is refused with a warning.
    // The question is then asked again with the same proposal "NewTheme" and cancelled, so the
    // list keeps the default and Dark, and the store keeps only Dark.
    void aNewThemeWithAnExistingNameInOtherCaseIsRefused() {
        TWindowFixture fixture;
        TConfiguration::SaveTheme("Dark", TTheme());
        TfrmOptions dialog;
        dialog.show();
        QStringList proposals;
        // Registered before the New click that opens the question. The nested registration inside
        // catches the second question, which appears only after this one is accepted and refused.
        WhenShown<QInputDialog>([&](QInputDialog* ask) {
            proposals << ask->textValue();
            QCOMPARE(ask->labelText(), QString("Enter name for new theme:"));
            QCOMPARE(ask->windowTitle(), QString("Driftscope"));
            // The question comes again after the refusal; that one is cancelled.
            WhenShown<QInputDialog>([&](QInputDialog* again) {
                proposals << again->textValue();
                again->reject();
            });
            // An upper-case form of an existing name is used to check the case-blind comparison.
            ask->setTextValue("DARK");
            ask->accept();
        });
        Click(dialog, "New");
        QCOMPARE(proposals, QStringList({"NewTheme", "NewTheme"}));
        QCOMPARE(fixture.ui.shown.size(), std::size_t{1});
        QCOMPARE(fixture.ui.shown[0].text, std::string("A theme named 'DARK' already exists."));
        QCOMPARE(fixture.ui.shown[0].kind, TMsgKind::Warning);
        QCOMPARE(dialog.ThemeList()->count(), 2);
        QCOMPARE(dialog.ThemeList()->currentText(), QString("(Default)"));
        const auto themes =
            fixture.registry.EnumKeys(TRootKey::CurrentUser, "Software\\Driftscope\\themes");
        QCOMPARE(themes.value, std::vector<std::string>{"Dark"});
    }

    // New saves the theme to the store at once and selects it as editable, with colour panels and
    // Delete enabled. The theme in use changes only on OK, in both the options and the stored
    // "theme" value.
    void aNewThemeIsListedSelectedAndSaved() {
        TWindowFixture fixture;
        TfrmOptions dialog;
        dialog.show();
        WhenShown<QInputDialog>([](QInputDialog* ask) {
            ask->setTextValue("Evening");
            ask->accept();
        });
        Click(dialog, "New");
        QCOMPARE(dialog.ThemeList()->currentText(), QString("Evening"));
        QVERIFY(dialog.ColorPanels()[0]->isEnabled());
        QVERIFY(dialog.Button("Delete")->Action()->isEnabled());
        QVERIFY(fixture.registry
                    .KeyExists(TRootKey::CurrentUser, "Software\\Driftscope\\themes\\Evening")
                    .value);
        QCOMPARE(fixture.options.theme, std::string("(Default)"));
        Click(dialog, "OK");
        QCOMPARE(fixture.options.theme, std::string("Evening"));
        QCOMPARE(StoredTheme(fixture), std::string("Evening"));
    }

    // The colour dialog opens with Dark's colour and returns RGB 0x12, 0x34, 0x56. This is stored
    // as 0x563412: red lands in the low byte and blue in the high byte. The font dialog result
    // must appear in the label and in the theme after OK, and the colour must also be written
    // under themes\Dark.
    void theColourAndFontPickersChangeTheThemeShown() {
        TWindowFixture fixture;
        UseDarkTheme(fixture);
        TfrmOptions dialog;
        dialog.show();
        dialog.Tabs()->setCurrentIndex(3);
        WhenShown<QColorDialog>([](QColorDialog* pick) {
            QCOMPARE(pick->currentColor(), TQtTheme::Color(0x202020));
            pick->setCurrentColor(QColor(0x12, 0x34, 0x56));
            pick->accept();
        });
        // A click on the first colour panel opens the colour dialog answered above.
        QTest::mouseClick(dialog.ColorPanels()[0], Qt::LeftButton);
        QCOMPARE(dialog.ColorPanels()[0]->palette().color(QPalette::Window),
                 QColor(0x12, 0x34, 0x56));
        // A scalable face the machine has, with the effects every face takes. The dialog may
        // resolve the face to another family or style, whichever fonts the machine has: what it
        // returns is what the label and the theme must show.
        QString face;
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isSmoothlyScalable(family)) {
                face = family;
                break;
            }
        }
        // The test cannot go on without a scalable family on the machine.
        QVERIFY(!face.isEmpty());
        QFont picked;
        WhenShown<QFontDialog>([face, &picked](QFontDialog* pick) {
            QFont font(face, 11);
            font.setUnderline(true);
            font.setStrikeOut(true);
            pick->setCurrentFont(font);
            picked = pick->currentFont();
            pick->accept();
        });
        QTest::mouseClick(dialog.FontLabels()[0], Qt::LeftButton);
        QVERIFY(picked.underline() && picked.strikeOut() && picked.pointSize() > 0);
        // The expected font is built from what the dialog returned rather than from the font that
        // was requested.
        const TFont expected{picked.family().toStdString(),
                             picked.pointSize(),
                             picked.bold(),
                             picked.italic(),
                             true,
                             true};
        QCOMPARE(dialog.FontLabels()[0]->text(),
                 QString::fromStdString(TThemeTexts::FontDescription(expected)));
        Click(dialog, "OK");
        QCOMPARE(fixture.options.themeData.navigationTreeColor, TColor{0x563412});
        QVERIFY(fixture.options.themeData.navigationTreeFont == expected);
        const auto stored = fixture.registry.ReadValue(
            TRootKey::CurrentUser, "Software\\Driftscope\\themes\\Dark", "navigationTreeColor");
        // The colour is stored as a DWORD in the same byte order as the options record.
        QCOMPARE(stored.value.AsDword(), 0x563412u);
    }

    // The queued Yes answers the delete confirmation. After deletion only "(Default)" remains and
    // every editor and the Save and Delete buttons are disabled. Cancel does not undo the
    // deletion: ThemeReset reports it, the options and stored theme fall back to the default, and
    // the Dark key is gone from the store.
    void deletingTheSelectedThemeThenCancelLeavesTheDefaultCurrent() {
        TWindowFixture fixture;
        UseDarkTheme(fixture);
        QCOMPARE(fixture.options.theme, std::string("Dark"));
        TfrmOptions dialog;
        dialog.show();
        dialog.Tabs()->setCurrentIndex(3);
        QCOMPARE(dialog.ThemeList()->currentText(), QString("Dark"));
        QVERIFY(dialog.ColorPanels()[0]->isEnabled());
        // Consumed by the confirmation message that Delete shows.
        fixture.ui.answers.push_back(mrYes);
        Click(dialog, "Delete");
        // The last shown message is the confirmation, including its irreversible-action warning.
        QCOMPARE(fixture.ui.shown.back().text,
                 std::string("Delete theme 'Dark'?\r\n\r\nWarning: This action cannot be undone."));
        QCOMPARE(dialog.ThemeList()->count(), 1);
        QCOMPARE(dialog.ThemeList()->currentText(), QString("(Default)"));
        // The default theme cannot be edited.
        for (TColorPanel* panel : dialog.ColorPanels()) {
            QVERIFY(!panel->isEnabled());
        }
        for (TFontLabel* label : dialog.FontLabels()) {
            QVERIFY(!label->isEnabled());
        }
        QVERIFY(!dialog.Button("Save")->Action()->isEnabled());
        QVERIFY(!dialog.Button("Delete")->Action()->isEnabled());
        Click(dialog, "Cancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.ThemeReset());
        QCOMPARE(fixture.options.theme, std::string("(Default)"));
        QVERIFY(fixture.options.themeData == TTheme());
        QCOMPARE(StoredTheme(fixture), std::string("(Default)"));
        QVERIFY(
            !fixture.registry.KeyExists(TRootKey::CurrentUser, "Software\\Driftscope\\themes\\Dark")
                 .value);
    }

    // Moving the selection with the keyboard saves the theme shown before the move, keeping Dark's
    // colour in the store, and loads Light's default colours into the panels. The theme in use
    // stays Dark because OK is never pressed.
    void choosingAnotherThemeSavesTheOneShownBefore() {
        TWindowFixture fixture;
        UseDarkTheme(fixture);
        TConfiguration::SaveTheme("Light", TTheme());
        TfrmOptions dialog;
        dialog.show();
        QCOMPARE(dialog.ColorPanels()[0]->palette().color(QPalette::Window),
                 TQtTheme::Color(0x202020));
        dialog.ThemeList()->setFocus();
        QTest::keyClick(dialog.ThemeList(), Qt::Key_Down); // "Light"
        QCOMPARE(dialog.ThemeList()->currentText(), QString("Light"));
        QCOMPARE(dialog.ColorPanels()[0]->palette().color(QPalette::Window),
                 TQtTheme::Color(TTheme().navigationTreeColor));
        const auto dark = fixture.registry.ReadValue(
            TRootKey::CurrentUser, "Software\\Driftscope\\themes\\Dark", "navigationTreeColor");
        QCOMPARE(dark.value.AsDword(), 0x202020u);
        QCOMPARE(fixture.options.theme, std::string("Dark")); // in use until OK
    }

    // Each case types its text key by key so the field's own input handling applies. The text left
    // must pass IsDayFieldText. A value of 0 is outside 1 to 365 and is stored as 30, while 12 and
    // 365 are kept and "1x" stores 1. The stored DWORD must equal the options value.
    void theDayFieldTakesDigitsAndStoresThirtyOutsideOneTo365() {
        const std::vector<std::pair<const char*, int>> cases{
            {"0", 30}, {"4a0-0", 30}, {"12", 12}, {"365", 365}, {"1x", 1}};
        for (const auto& [typed, stored] : cases) {
            // A fresh fixture for each case keeps one case's stored value from affecting the next.
            TWindowFixture fixture;
            TfrmOptions dialog;
            dialog.show();
            dialog.Tabs()->setCurrentIndex(1);
            // Unchecking and rechecking the wizard box shows that the day field's enabled state
            // follows it.
            dialog.WizardCheck()->setChecked(false);
            QVERIFY(!dialog.DayField()->isEnabled());
            dialog.WizardCheck()->setChecked(true);
            QVERIFY(dialog.DayField()->isEnabled());
            dialog.DayField()->clear();
            QTest::keyClicks(dialog.DayField(), typed);
            QVERIFY(TOptionsEditor::IsDayFieldText(dialog.DayField()->text().toStdString()));
            Click(dialog, "OK");
            QCOMPARE(fixture.options.baselineWizardDays, stored);
            const auto value = fixture.registry.ReadValue(
                TRootKey::CurrentUser, "Software\\Driftscope", "baselineWizardDays");
            QCOMPARE(value.value.AsDword(), static_cast<std::uint32_t>(stored));
        }
    }

    // A baseline is created for the environment variables item and its node selected, so both the
    // time label and the baseline caption show times. Choosing the long format in the options
    // dialog and confirming rewrites both with DateFormatSample(1, …). The baseline node also
    // stays selected.
    void okInTheMainWindowRewritesTheTimesInTheNewDateFormat() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idEnvironmentVariables);
        window.CreateBaseline();
        QTreeWidgetItem* node = window.GeneralTree()->ItemNode(idEnvironmentVariables)->child(0);
        window.GeneralTree()->setCurrentItem(node);
        const TBaselineNode& baseline = fixture.model->View(idEnvironmentVariables)->baselines[0];
        QLabel* time = window.ViewOf(idEnvironmentVariables)->TimestampLabel();
        const TDateTime collected =
            fixture.catalogue->FindById(idEnvironmentVariables)->currentTime;
        // The label shows the time in the current format followed by two spaces.
        QCOMPARE(time->text().toStdString(),
                 TDateTimeUtilities::FormatDateTimeText(collected) + "  ");
        // The callback runs once the options dialog opened by the Options command is shown. It
        // picks the long format and confirms with Ok.
        WhenShown<TfrmOptions>([](TfrmOptions* dialog) {
            dialog->findChild<QRadioButton*>("rbLong")->setChecked(true);
            dialog->Ok();
        });
        window.Command(TCommand::Options)->trigger();
        QCOMPARE(fixture.options.dateFormat, 1);
        QCOMPARE(time->text().toStdString(), TOptionsEditor::DateFormatSample(1, collected) + "  ");
        // The baseline node keeps its selection under its caption in the new format.
        QTreeWidgetItem* current = window.GeneralTree()->currentItem();
        QVERIFY(current != nullptr && current->parent() != nullptr);
        QCOMPARE(current->text(0).toStdString(),
                 TOptionsEditor::DateFormatSample(1, baseline.time));
        QCOMPARE(window.ViewOf(idEnvironmentVariables)->BaselineTimestampLabel()->text(),
                 current->text(0) + "  ");
        // This static setter puts the date format back to 0 before the next test, since the option
        // set through the dialog is applied outside the fixture.
        TDateTimeUtilities::SetDateFormatOption(0);
    }
};

DRIFTSCOPE_GUI_TEST(OptionsWindowTest);

#include "options_window_test.moc"

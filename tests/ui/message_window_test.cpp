/*
 * Qt GUI tests for the message window and for ShowMessageDialog, each building a fresh
 * TDialogFixture whose registry, options and launcher the tests read and set. Windows are either
 * built directly from a TMessageRequest and inspected, or reached through WhenShown handlers that
 * answer them by caption so that ShowMessageDialog can return. The checks cover which answer comes
 * back and whether a window appears, the per-prompt show flag a checked box leaves in the
 * registry, button order and captions, header text and font per kind, window height and wrapping,
 * and the copy and mail commands.
 */
#include "base/message_dialog.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "platform/registry.h"
#include "ui/dialogs/message_window.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

namespace driftscope::gui_test {

namespace {

// The stored "show" value of a prompt: absent, or 1 / 0.
std::optional<std::uint32_t> StoredPrompt(TFakeRegistry& registry, int prompt) {
    // The value name is the prompt number in decimal, so prompt 7 is read as "7".
    const auto value = registry.ReadValue(TRootKey::CurrentUser, "Software\\Driftscope\\messages",
                                          std::to_string(prompt));
    // A failed read counts as no stored choice, which the suppression cases compare against
    // std::nullopt.
    if (!value.Ok()) {
        return std::nullopt;
    }
    return value.value.AsDword();
}

// Triggers the action of the first answer button whose caption matches exactly, as a click would;
// an unknown caption fails the running test.
void Press(TfrmMessage* window, const QString& caption) {
    for (TPanelButton* button : window->AnswerButtons()) {
        if (button->Action()->text() == caption) {
            button->Action()->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no button " + caption));
}

} // namespace

class MessageWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Table-driven check of prompt 7: whether a window appears, what is returned, and which show
    // flag is stored afterwards.
    void SuppressionRules() {
        struct TCase {
            const char* name;
            std::optional<std::uint32_t> before; // stored before the question
            bool check;                          // the box is checked
            const char* press;                   // nothing: no window may show
            // The result ShowMessageDialog must return.
            int expected;
            // The flag stored afterwards; nullopt means no value was written.
            std::optional<std::uint32_t> after;
        };
        // The default answer is mrYes in every call, so case two shows that answering the default
        // with the box checked stores 0, case three that a clear box stores 1, and case four that
        // a non-default answer stores nothing even with the box checked.
        const TCase cases[] = {
            {"switched off: default without a window", 0u, false, nullptr, mrYes, 0u},
            {"default with the box checked stores false", std::nullopt, true, "Yes", mrYes, 0u},
            {"default, box clear, shown", std::nullopt, false, "Yes", mrYes, 1u},
            {"another answer stores nothing", std::nullopt, true, "No", mrNo, std::nullopt},
        };
        for (const TCase& c : cases) {
            // A new fixture per case gives each case its own registry, so one case's stored flag
            // cannot reach the next.
            TDialogFixture f;
            if (c.before) {
                // Case one stores 0 here, which must make the call return the default mrYes
                // without any window.
                TMessageDialog::SetPromptEnabled(7, *c.before != 0);
            }
            bool shown = false;
            if (c.press != nullptr) {
                // The handler is registered before the call, because ShowMessageDialog returns the
                // pressed answer only after the window has been handled.
                WhenShown<TfrmMessage>([&](TfrmMessage* window) {
                    shown = true;
                    // The box is expected here, where prompt number 7 is given;
                    // EmptyButtonSetGivesOk passes none and expects it hidden.
                    QVERIFY(window->CheckBox()->isVisible());
                    window->CheckBox()->setChecked(c.check);
                    Press(window, c.press);
                });
            }
            const int result = TMessageDialog::ShowMessageDialog("Proceed?", TMsgKind::Warning,
                                                                 mbYes | mbNo, mrYes, 7);
            QCOMPARE(result, c.expected);
            // shown is set only by the handler, so this confirms each case with a button to press
            // really displayed a window.
            QCOMPARE(shown, c.press != nullptr);
            QVERIFY2(StoredPrompt(f.registry, 7) == c.after, c.name);
        }
    }

    void CommandLineModeShowsNothing() {
        TDialogFixture f;
        f.options.commandLineMode = true;
        // In command-line mode the call returns the default mrYes, and the next check shows it
        // writes no flag for prompt 1.
        QCOMPARE(TMessageDialog::ShowMessageDialog("Close?", TMsgKind::Confirmation, mbYes | mbNo,
                                                   mrYes, 1),
                 int(mrYes));
        QVERIFY(!StoredPrompt(f.registry, 1).has_value());
    }

    // A button set of 0 still yields exactly one OK button, and without a prompt number the check
    // box stays hidden.
    void EmptyButtonSetGivesOk() {
        TDialogFixture f;
        WhenShown<TfrmMessage>([](TfrmMessage* window) {
            QCOMPARE(window->AnswerButtons().size(), std::size_t(1));
            QCOMPARE(window->AnswerButtons()[0]->Action()->text(), QString("OK"));
            QVERIFY(!window->CheckBox()->isVisible());
            Press(window, "OK");
        });
        QCOMPARE(TMessageDialog::ShowMessageDialog("Done.", TMsgKind::Information, 0, mrOk),
                 int(mrOk));
    }

    void ButtonsReadYesNoOkCancel() {
        TDialogFixture f;
        TMessageRequest request;
        request.text = "All four";
        // However the flags are combined, the captions must read Yes, No, OK, Cancel from left to
        // right.
        request.buttons = mbCancel | mbOK | mbNo | mbYes;
        TfrmMessage window(request);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList captions;
        // Starting at -1 lets a first button at x 0 pass the strictly increasing check.
        int lastX = -1;
        for (TPanelButton* button : window.AnswerButtons()) {
            captions << button->Action()->text();
            // Mapping to the window puts every button's left edge in one coordinate system, so the
            // x values compare.
            const int x = button->mapTo(&window, QPoint(0, 0)).x();
            QVERIFY(x > lastX);
            lastX = x;
        }
        QCOMPARE(captions, QStringList({"Yes", "No", "OK", "Cancel"}));
        // Copy and the mail button sit left of every answer.
        QVERIFY(window.CopyButton()->mapTo(&window, QPoint(0, 0)).x() <
                window.AnswerButtons()[0]->mapTo(&window, QPoint(0, 0)).x());
    }

    // Each kind gets its own header caption, always in 16-point bold.
    void HeaderPerKind() {
        TDialogFixture f;
        const std::pair<TMsgKind, const char*> kinds[] = {{TMsgKind::Warning, "Warning"},
                                                          {TMsgKind::Error, "Error"},
                                                          {TMsgKind::Information, "Information"},
                                                          {TMsgKind::Confirmation, "Confirmation"}};
        for (const auto& [kind, header] : kinds) {
            TMessageRequest request;
            request.kind = kind;
            request.text = "x";
            TfrmMessage window(request);
            QCOMPARE(window.Header()->text(), QString(header));
            QCOMPARE(window.Header()->font().pointSize(), 16);
            QVERIFY(window.Header()->font().bold());
        }
    }

    void SizedToTheTextUpToAThirdOfTheScreen() {
        TDialogFixture f;
        const int screen = QGuiApplication::primaryScreen()->size().height();
        TMessageRequest one;
        one.text = "One line.";
        TfrmMessage small(one);
        QCOMPARE(small.WrappedLines(), 1);
        // A single line needs no vertical scrollbar.
        QCOMPARE(small.Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const int lineHeight = QFontMetrics(small.Memo()->font()).height();
        // The expected height is one line height plus three fixed amounts, scaled by 6/5 with
        // integer division; with a 16-pixel line that is (16 + 89) * 6 / 5 = 126, and the smaller
        // of that and a third of the screen height is required.
        const int expected = (lineHeight + 40 + 29 + 20) * 6 / 5;
        QCOMPARE(small.height(), std::min(expected, screen / 3));
        // The width is fixed whatever the text.
        QCOMPARE(small.width(), 442);

        TMessageRequest many;
        for (int i = 0; i < 40; ++i) {
            // CRLF separators give 40 lines plus the final "last", 41 in all.
            many.text += "Line " + std::to_string(i) + "\r\n";
        }
        many.text += "last";
        many.promptNumber = 3;
        TfrmMessage large(many);
        QCOMPARE(large.WrappedLines(), 41);
        // Too tall for 41 lines, the window stops at a third of the screen and switches the
        // scrollbar on instead.
        QCOMPARE(large.height(), screen / 3);
        QCOMPARE(large.Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // A long line wraps at the memo's width.
        TMessageRequest wide;
        // 300 characters with no break point must still wrap, so WrappedLines counts display
        // lines, not source lines.
        wide.text = std::string(300, 'w');
        TfrmMessage wrapped(wide);
        QVERIFY(wrapped.WrappedLines() > 1);
    }

    void ALongPathWrapsInsideTheWindow() {
        TDialogFixture f;
        // A Linux path breaks after its separators; a registry key or a Windows path has
        // no place where a line may break, yet it must not run off either.
        std::string path = "/home/tester/.local/share/Driftscope/reports";
        std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft";
        // Both strings grow together until the path reaches at least 300 characters.
        while (path.size() < 300) {
            path += "/a-folder_with.a-long-name";
            key += "\\Windows\\CurrentVersion\\Explorer";
        }
        TMessageRequest request;
        request.text = "Unable to open file:\r\n" + path + "/Shell Service Objects.html\r\n\r\n" +
                       "Unable to delete key " + key + ".\r\n\r\n" +
                       "No program on this computer could open it.";
        request.kind = TMsgKind::Warning;
        TfrmMessage window(request);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing runs past the memo's right edge, and nothing needs scrolling sideways.
        const TMemoLines lines = MemoLines(*window.Memo());
        // widest is measured in the memo's wrapped layout and must fit inside the viewport width.
        QVERIFY(lines.widest <= window.Memo()->viewport()->width());
        QCOMPARE(window.Memo()->horizontalScrollBar()->maximum(), 0);
        // The window was sized for the lines the memo shows.
        QVERIFY(lines.count > 6);
        // The window's own count must match the lines the memo actually displays, or a height
        // derived from it would not fit them.
        QCOMPARE(window.WrappedLines(), lines.count);
    }

    void AMailThatFindsNoMailProgramIsToldWhenItsComposerEnds() {
        TDialogFixture f;
        TMessageRequest request;
        request.text = "Text";
        request.kind = TMsgKind::Error;
        TfrmMessage window(request);
        // The launcher is set to end the composer with the no-program exit code after two polls.
        f.launcher.endCode = kNoProgramExitCode;
        f.launcher.pollsUntilEnd = 2;
        for (TPanelButton* button : window.findChildren<TPanelButton*>()) {
            if (button->Action()->text() == "support@driftscope.org") {
                button->Action()->trigger();
            }
        }
        // Handed over without waiting: the window goes on; the end is told when it comes.
        QCOMPARE(f.launcher.mails.size(), std::size_t(1));
        // No poll has happened yet, so triggering the mail did not wait for the composer.
        QCOMPARE(f.launcher.polls, 0);
        QString told;
        // The notice about the missing program arrives later as a second message window; the
        // handler records its text and closes it with its first answer button.
        WhenShown<TfrmMessage>([&](TfrmMessage* notice) {
            told = notice->Memo()->toPlainText();
            notice->AnswerButtons().front()->Action()->trigger();
        });
        // QTRY_VERIFY keeps the event loop running until the notice has been shown and read.
        QTRY_VERIFY(!told.isEmpty());
        QVERIFY2(told.startsWith("No mail program is set up on this computer"), qPrintable(told));
    }

    void UnavailableCommandsLookUnavailable() {
        TDialogFixture f;
        TMessageRequest request;
        request.text = "Text";
        TfrmMessage window(request);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TPanelButton* button = window.CopyButton();
        const QColor enabled = button->Label()->palette().color(QPalette::WindowText);
        // Disabling the action must also disable the label and change its text colour, not merely
        // block the click.
        button->Action()->setEnabled(false);
        QVERIFY(!button->Label()->isEnabled());
        const QColor shown = button->Label()->palette().color(QPalette::WindowText);
        QVERIFY2(shown != enabled, "a disabled command keeps the enabled text colour");
    }

    // Only the error kind offers the support mail; all panel buttons are searched, since the mail
    // button sits outside the answer buttons.
    void OnlyAnErrorOffersTheSupportMail() {
        TDialogFixture f;
        for (const auto& [kind, offered] :
             {std::pair{TMsgKind::Error, true}, std::pair{TMsgKind::Warning, false},
              std::pair{TMsgKind::Information, false}, std::pair{TMsgKind::Confirmation, false}}) {
            TMessageRequest request;
            request.text = "Text";
            request.kind = kind;
            TfrmMessage window(request);
            bool found = false;
            for (TPanelButton* button : window.findChildren<TPanelButton*>()) {
                found = found || button->Action()->text() == "support@driftscope.org";
            }
            QCOMPARE(found, offered);
        }
    }

    void CopyAndMail() {
        TDialogFixture f;
        TMessageRequest request;
        request.text = "First\r\nSecond";
        request.kind = TMsgKind::Error;
        TfrmMessage window(request);
        window.CopyButton()->Action()->trigger();
        // The clipboard receives the text unchanged, CRLF included.
        QCOMPARE(QApplication::clipboard()->text(), QString("First\r\nSecond"));
        const auto buttons = window.findChildren<TPanelButton*>();
        for (TPanelButton* button : buttons) {
            if (button->Action()->text() == "support@driftscope.org") {
                button->Action()->trigger();
            }
        }
        QCOMPARE(f.launcher.mails.size(), std::size_t(1));
        const TMailMessage& mail = f.launcher.mails[0];
        QCOMPARE(mail.toAddress, std::string("support@driftscope.org"));
        // The subject names the kind in capitals after the program name and a colon.
        QCOMPARE(mail.subject, std::string("Driftscope:ERROR"));
        // The body must begin with the kind section, the message text and then the
        // application-information section, and contain a placeholder for comments somewhere.
        QVERIFY(mail.body.rfind("[ERROR]\r\nFirst\r\nSecond\r\n\r\n[APPLICATION INFORMATION]", 0) ==
                0);
        QVERIFY(mail.body.find("[ADD COMMENTS HERE]") != std::string::npos);
    }
};

DRIFTSCOPE_GUI_TEST(MessageWindowTest);

} // namespace driftscope::gui_test

#include "message_window_test.moc"

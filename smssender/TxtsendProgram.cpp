#include "smssender/TxtsendProgram.h"

#include "smssender/GatewaySettings.h"
#include "smssender/SmsTexts.h"

#include "platform/MsgBox.h"
#include "platform/PrintableLine.h"
#include "platform/ProgramFolder.h"
#include "platform/QueuedOutput.h"
#include "platform/StandardError.h"
#include "platform/forms/Application.h"

namespace txtsend {

TxtsendProgram::TxtsendProgram(const SmsOptions &options, bool nobodyWatching, const QString &about, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_about(about)
    , m_endsByItself(!options.testMode || nobodyWatching)
{
}

TxtsendProgram::~TxtsendProgram()
{
    delete m_window;
}

void TxtsendProgram::start()
{
    // Also an alert run reads the texts: its status line, in the language
    // of the line, is what Korva shows of its outcome. Without them an
    // alert still goes out (and Korva shows the English reason); only the
    // window of a test run needs them.
    QString error;
    const QString database = korva::ProgramFolder::resolve(QStringLiteral("\\database\\LangData.db"));
    const SmsTexts texts = SmsTexts::InitLanguage(database, m_options.language, &error);
    m_textsRead = error.isEmpty();
    if (!m_textsRead && m_options.testMode)
        korva::StandardError::write(QStringLiteral("TXTSEND: language texts not read: ") + error);
    // Standard error is English, also for the gateway's answer.
    const SmsTexts english = m_options.language == 0 ? texts : SmsTexts::InitLanguage(database, 0);
    const GatewaySettings settings = GatewaySettings::load(korva::ProgramFolder::resolve(GatewaySettings::fileName()));
    m_sender = std::make_unique<SmsSender>(texts, settings, m_options.testMode, english);
    connect(m_sender.get(), &SmsSender::finished, this, &TxtsendProgram::onFinished);
    if (m_options.testMode) {
        if (m_textsRead) {
            // A box (the phone number's warning) answers in the window's
            // language too, in its script's fonts.
            korva::setButtonText(korva::vbOK, texts.okCaption);
            korva::preferSimplifiedChinese(m_options.language == 2);
        }
        m_window = new Form1(texts);
        connect(m_sender.get(), &SmsSender::statusChanged, m_window.data(), &Form1::setStatus);
        connect(m_sender.get(), &SmsSender::progressChanged, m_window.data(), &Form1::ShowProgress);
        connect(m_window.data(), &Form1::okReleased, this, &TxtsendProgram::endNow);
        connect(m_window.data(), &Form1::closedBySystem, this, &TxtsendProgram::endNow);
    }
    // The phone number's warning comes first, alone: the window, which says
    // it is connecting, opens once the box is answered.
    m_sender->SendMsg(m_options);
    if (m_window)
        m_window->Show();
}

void TxtsendProgram::onFinished(const SmsOutcome &outcome)
{
    // The gateway's answer is text from outside: the line goes out
    // printable, into Korva's journal when Korva started this program.
    korva::StandardError::write(outcome.logLine(m_about));
    // The status line as the window shows it, for the program that started
    // this one to show in the user's language: the last line on standard
    // output (none without the texts: it would hold no words; none for an
    // alert that went out: nobody shows it).
    const bool shown = m_options.testMode || outcome.kind != SmsOutcome::Answered;
    if (const QString status = m_sender->status(); shown && m_textsRead && !status.isEmpty()) {
        korva::QueuedOutput::standardOutput().write(korva::printableLine(status).toUtf8() + '\n');
    }
    if (m_endsByItself)
        end(outcome.exitStatus());
}

void TxtsendProgram::endNow()
{
    m_sender->abort();
    end(m_sender->outcome().exitStatus());
}

void TxtsendProgram::end(int exitStatus)
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended(exitStatus);
}

} // namespace txtsend

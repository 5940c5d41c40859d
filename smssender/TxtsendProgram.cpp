#include "smssender/TxtsendProgram.h"

#include "smssender/GatewaySettings.h"
#include "smssender/SmsTexts.h"

#include "platform/ProgramFolder.h"
#include "platform/StandardError.h"

namespace txtsend {

TxtsendProgram::TxtsendProgram(const SmsOptions &options, bool nobodyWatching, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_endsByItself(!options.testMode || nobodyWatching)
{
}

TxtsendProgram::~TxtsendProgram()
{
    delete m_window;
}

void TxtsendProgram::start()
{
    SmsTexts texts;
    if (m_options.testMode) {
        QString error;
        texts = SmsTexts::InitLanguage(korva::ProgramFolder::resolve(QStringLiteral("\\database\\LangData.db")),
                                       m_options.language, &error);
        if (!error.isEmpty())
            korva::StandardError::write(QStringLiteral("TXTSEND: language texts not read: ") + error);
    }
    const GatewaySettings settings = GatewaySettings::load(korva::ProgramFolder::resolve(GatewaySettings::fileName()));
    m_sender = std::make_unique<SmsSender>(texts, settings, m_options.testMode);
    connect(m_sender.get(), &SmsSender::finished, this, &TxtsendProgram::onFinished);
    if (m_options.testMode) {
        m_window = new Form1(texts);
        connect(m_sender.get(), &SmsSender::statusChanged, m_window.data(), &Form1::setStatus);
        connect(m_sender.get(), &SmsSender::progressChanged, m_window.data(), &Form1::ShowProgress);
        connect(m_window.data(), &Form1::okReleased, this, &TxtsendProgram::endNow);
        connect(m_window.data(), &Form1::closedBySystem, this, &TxtsendProgram::endNow);
        m_window->Show();
    }
    m_sender->SendMsg(m_options);
}

void TxtsendProgram::onFinished(const SmsOutcome &outcome)
{
    // The gateway's answer is text from outside: the line goes out
    // printable, into Korva's journal when Korva started this program.
    korva::StandardError::write(outcome.logLine());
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

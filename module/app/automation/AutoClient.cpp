/*
 * Handles the object side of an automation client connection: it classifies the client's kind,
 * identifies the bus caller by account, writes log entries, and provides the TLogic and TOrbis
 * actions that show windows. Initialize resolves the kind and reads the caller's account; the
 * account is refused unless the caller runs as this process's user. Each log line is prefixed with
 * the identity given at construction. Failures reported by the adaptors are logged with their
 * error code and exception class. TLogic works on a main form registered through
 * SetMainFormWindow, and TOrbis works through the program's launcher.
 */
#include "automation/AutoClient.h"

#include "program/Program.h"
#include "program/WindowLauncher.h"

#include <QDBusConnectionInterface>
#include <QPointer>
#include <QWidget>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace ie {

std::string ClientKindName(TClientKind kind) {
    switch (kind) {
    // These are the display names used in log messages; ckNone and out-of-range kinds fall through
    // to the unknown name.
    case TClientKind::ckInfo: return "Информация";
    case TClientKind::ckConfig: return "Конфигурирования";
    case TClientKind::ckWork: return "Рабочий";
    case TClientKind::ckNone: break;
    }
    return "Неизвестно";
}

TClientKind ClientKindOfClassName(const std::string& className) {
    TClientKind kind = TClientKind::ckNone;
    // The checks run in order and the last match wins, so a name containing both "_Info" and
    // "_Work" is ckWork; a name containing none is ckNone.
    if (className.find("_Info") != std::string::npos) kind = TClientKind::ckInfo;
    if (className.find("_Config") != std::string::npos) kind = TClientKind::ckConfig;
    if (className.find("_Work") != std::string::npos) kind = TClientKind::ckWork;
    return kind;
}

std::string HostDomain() {
    char host[256] = {};
    // The buffer is zeroed and one byte shorter is passed, so a truncated name still ends in a
    // terminator. If the call fails, the domain is "LOCALHOST".
    if (gethostname(host, sizeof host - 1) != 0) return "LOCALHOST";
    std::string domain = host;
    // Upper-cased byte by byte, so "myhost" becomes "MYHOST".
    for (char& c : domain) c = char(std::toupper(static_cast<unsigned char>(c)));
    return domain;
}

TCallerAccount ReadCallerAccount(const QDBusConnection& bus, const QString& client) {
    TCallerAccount account;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        throw EAutomationError("Ошибка открытия токена потока: msg - \"Not connected to D-Bus server\".",
                               kErrorFailCode);
    // The bus daemon reports the uid of the process that owns the client's bus name.
    const QDBusReply<uint> uid = daemon->serviceUid(client);
    if (!uid.isValid())
        throw EAutomationError("Ошибка получения информации токена: msg - \"" +
                                   uid.error().message().toStdString() + "\".",
                               kErrorFailCode);
    account.Uid = uid.value();
    // The session bus admits only its own user; anyone else is refused even
    // if a bus configuration lets them in.
    if (account.Uid != geteuid())
        throw EAutomationError("Ошибка имперсонации клиента.", kErrorAccessDeniedCode, true);

    // sysconf answers -1 when no limit is known; a 16384-byte buffer is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const int rc = getpwuid_r(account.Uid, &entry, buffer.data(), buffer.size(), &found);
    // getpwuid_r answers 0 with a null result when the uid has no entry, so both are checked.
    if (rc != 0 || !found) {
        const std::string why = rc != 0 ? std::strerror(rc) : "no such user";
        throw EAutomationError("Ошибка получения информации пользователя: msg - \"" + why + "\".",
                               kErrorFailCode);
    }
    account.Name = found->pw_name;
    // Unix accounts belong to this host, system accounts included.
    account.Domain = HostDomain();
    return account;
}

// ---- TAutoClient

TAutoClient::TAutoClient(std::string className, TClientKind kind, int identity)
    : fClassName(std::move(className)), fIdentity(identity), fKind(kind) {
    (void)fValue;
    // The class name also becomes the QObject name.
    setObjectName(QString::fromStdString(fClassName));
}

TAutoClient::~TAutoClient() = default;

void TAutoClient::Initialize(const QDBusConnection& bus, const QString& client) {
    // The program is kept so that later AddToLog calls need not look it up.
    fProgram = TProgram::Instance();
    AddToLog(TLogGroupMessage::lgNetwork, TLogTypeMessage::ltInformation, {},
             "--> Инициализация подключения клиента.");
    try {
        // A class declares its kind; one that does not is classified by its
        // name as the family's classes are.
        TClientKind kind = fKind != TClientKind::ckNone ? fKind : ClientKindOfClassName(fClassName);
        if (kind == TClientKind::ckNone)
            throw EAutomationError("Неизвестный тип клиента.", kErrorFailCode);
        // The kind is stored only once it is known to be valid.
        fKind = kind;
        const TCallerAccount account = ReadCallerAccount(bus, client);
        fDomain = account.Domain;
        fAccount = account.Account();
        AddToLog(TLogGroupMessage::lgNetwork, TLogTypeMessage::ltInformation,
                 {fAccount, ClientKindName(fKind)},
                 "Подключение клиента \"%s\" к интерфейсу \"%s\".");
    } catch (const std::exception& e) {
        AddToLog(TLogGroupMessage::lgNetwork, TLogTypeMessage::ltError, {}, e.what());
        // The error is logged here and rethrown, so the caller still sees the failure.
        throw;
    }
}

int TAutoClient::AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                          const std::string& text) {
    // Before Initialize, the log falls back to the current program instance; without one it
    // answers -1.
    TProgram* program = fProgram ? fProgram : TProgram::Instance();
    if (!program) return -1;
    // The identity goes in front of the text; a literal "%" in it cannot
    // upset the format since the number has none.
    const std::string prefixed = "\"" + std::to_string(fIdentity) + "\". " + text;
    // With identity 7 and text "X", the logged text is "\"7\". X"; the program's boolean result
    // maps to 0 or -1.
    return program->AddToLog(group, type, args, prefixed) ? 0 : -1;
}

namespace {

std::string FailureClassName(const std::exception& e) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the buffer is released with std::free.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw type name is used.
    std::string text = status == 0 && name ? name.get() : typeid(e).name();
    const size_t colon = text.rfind("::");
    // Only the text after the last "::" is kept, so "ie::EAutomationError" gives
    // "EAutomationError".
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

}  // namespace

void TAutoClient::ReportFailure(const std::exception& failure) {
    std::string code;
    if (auto* coded = dynamic_cast<const EAutomationError*>(&failure)) {
        char buffer[16];
        // The code is printed as eight upper-case hex digits after "$", so 5 gives "$00000005";
        // other exceptions leave the code empty.
        std::snprintf(buffer, sizeof buffer, "$%08X", coded->ErrorCode());
        code = buffer;
    }
    AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError,
             {std::string(failure.what()), code, fClassName, FailureClassName(failure)},
             "ОШИБКА: msg - \"%s\", code - \"%s\", class - \"%s\", exception - \"%s\".");
}

// ---- TLogic

namespace {
QPointer<QWidget>& MainForm() {
    // The QPointer becomes null when the widget is destroyed, so Show and Hide never touch a
    // deleted form.
    static QPointer<QWidget> form;
    return form;
}
}  // namespace

QWidget* MainFormWindow() { return MainForm(); }
void SetMainFormWindow(QWidget* form) { MainForm() = form; }

TLogic::TLogic(int identity) : TVXCommonModule("TLogic", TClientKind::ckWork, identity) {}

void TLogic::Show() {
    if (QWidget* form = MainFormWindow()) {
        // The form is shown first and then raised above other windows.
        form->show();
        form->raise();
    }
}

void TLogic::Hide() {
    if (QWidget* form = MainFormWindow()) form->hide();
}

// ---- TOrbis

TOrbis::TOrbis(int identity) : TVXCommonModule("TOrbis", TClientKind::ckWork, identity) {}

TVXProgramLogic* TOrbis::ProgramLogic() const {
    // Falls back to the current program instance; the result is null when the program is not a
    // TVXProgramLogic.
    return dynamic_cast<TVXProgramLogic*>(Program() ? Program() : TProgram::Instance());
}

namespace {

void ShowWindow(TVXProgramLogic* program, TOrbisWindow window) {
    // The call silently does nothing when there is no program logic or launcher.
    if (!program || !program->Launcher()) return;
    // A window the launcher cannot show raises an error carrying that window's reason text.
    if (!program->Launcher()->Show(window))
        throw EAutomationError(OrbisWindowUnavailableReason(window).toStdString(), kErrorFailCode);
}

}  // namespace

void TOrbis::Run() {
    // Unlike the other actions, Run never raises an error; it does nothing when no launcher is
    // available.
    if (TVXProgramLogic* p = ProgramLogic(); p && p->Launcher()) p->Launcher()->ShowMain();
}
void TOrbis::ConsoleEditor() { ShowWindow(ProgramLogic(), TOrbisWindow::owConsoleEditor); }
void TOrbis::FuzzyCalculator() { ShowWindow(ProgramLogic(), TOrbisWindow::owFuzzyCalculator); }
void TOrbis::ConsoleMain() { ShowWindow(ProgramLogic(), TOrbisWindow::owConsoleMain); }
void TOrbis::BuildUI() { ShowWindow(ProgramLogic(), TOrbisWindow::owBuildUI); }
void TOrbis::Evalution() { ShowWindow(ProgramLogic(), TOrbisWindow::owEvalution); }
void TOrbis::HSM() { ShowWindow(ProgramLogic(), TOrbisWindow::owHSM); }
void TOrbis::Paint() { ShowWindow(ProgramLogic(), TOrbisWindow::owPaint); }
void TOrbis::Thread() { ShowWindow(ProgramLogic(), TOrbisWindow::owThread); }

}  // namespace ie

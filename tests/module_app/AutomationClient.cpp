// A bus client for the tests, standing in for an outside program: it reads
// one command per line from standard input and answers one line each.
//   create SERVICE                       -> "ok PATH"
//   call SERVICE PATH INTERFACE MEMBER   -> "ok VALUE" ("ok" for none)
// A failed call answers "error NAME MESSAGE"; line breaks in an answer
// become blanks. It ends at the end of input,
// and so leaves the bus (which releases whatever it did not release).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <iostream>
#include <string>

namespace {

QString Text(const QVariant& v) {
    if (v.canConvert<QDBusObjectPath>() && v.userType() == qMetaTypeId<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    if (v.userType() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    // One answer is one line.
    return v.toString().replace('\n', ' ');
}

void Answer(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::cout << "error " << reply.errorName().toStdString() << " "
                  << reply.errorMessage().toStdString() << std::endl;
        return;
    }
    std::cout << "ok";
    if (!reply.arguments().isEmpty()) std::cout << " " << Text(reply.arguments()[0]).toStdString();
    std::cout << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        if (words.size() == 2 && words[0] == "create") {
            const QString path = "/" + QString(words[1]).replace('.', '/');
            Answer(bus.call(QDBusMessage::createMethodCall(words[1], path, "VE_Dede.ClassFactory",
                                                           "CreateInstance"),
                            QDBus::Block, 10000));
        } else if (words.size() == 5 && words[0] == "call") {
            Answer(bus.call(QDBusMessage::createMethodCall(words[1], words[2], words[3], words[4]),
                            QDBus::Block, 10000));
        } else {
            std::cout << "error usage " << line << std::endl;
        }
    }
    return 0;
}

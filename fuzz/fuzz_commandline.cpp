// Arbitrary command lines: NUL-separated arguments after the program name.
// Parsing must never fail, and what it accepts must hold together: a run has
// no error, a refusal says why, a timed quit fits a timer, a server target
// has a host and a port.

#include "feed/core/CommandLine.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments { QStringLiteral("vxap") };
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& part : bytes.split('\0'))
        arguments << QString::fromUtf8(part);
    const vxap::CommandLine command = vxap::parseCommandLine(arguments);
    switch (command.action) {
    case vxap::CommandLine::Action::Refuse:
        if (command.error.isEmpty())
            __builtin_trap();
        break;
    case vxap::CommandLine::Action::Run:
        if (!command.error.isEmpty())
            __builtin_trap();
        if (command.quitAfterMs && *command.quitAfterMs < 0)
            __builtin_trap();
        if (command.server && (command.server->host.isEmpty() || command.server->port == 0))
            __builtin_trap();
        break;
    case vxap::CommandLine::Action::ShowHelp:
    case vxap::CommandLine::Action::ShowVersion:
        if (command.output.isEmpty())
            __builtin_trap();
        break;
    }
    return 0;
}

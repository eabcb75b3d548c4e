#pragma once
// The process-wide edition and language switches. They are decided once at
// start-up (command line words and the system language) and read everywhere.

#include <QString>
#include <QStringList>

namespace vxap {

struct EditionSwitches {
    bool simplifiedEdition = true; // GBK texts, "C_" data files; "TAIWAN" turns it off
    bool traditionalLocale = false; // system language zh_TW / zh_HK / zh_MO
    QString commandLineHost; // from "IP:" + host
    bool hasCommandLineHost = false;

    bool traditionalEdition() const { return !simplifiedEdition; }
    bool nonTraditionalLocale() const { return !traditionalLocale; }
};

// Scans the command-line words from the second one on ("CHINA", "TAIWAN",
// "IP:" + host, all case-insensitive) and the locale name.
EditionSwitches parseEditionSwitches(const QStringList& arguments, const QString& localeName);

// True for the Traditional Chinese locales (Taiwan, Hong Kong, Macau).
bool isTraditionalLocale(const QString& localeName);

// The switches in force in this process.
const EditionSwitches& editions();
void setEditions(const EditionSwitches& switches);

} // namespace vxap

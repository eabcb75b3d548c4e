// The single-instance guard: the first claim wins, a later claim asks the
// first to come forward and loses.

#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vxap;

class tst_SingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondClaimActivatesTheFirst()
    {
        QTemporaryDir dir;
        SingleInstance first(QStringLiteral("Guard"), dir.path());
        QVERIFY(first.claim());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        // The second claim blocks while it talks to the first, so it runs on
        // a thread of its own.
        bool secondWon = true;
        QThread* other = QThread::create([&] {
            SingleInstance second(QStringLiteral("Guard"), dir.path());
            secondWon = second.claim(5000);
        });
        other->start();
        QTRY_VERIFY(other->isFinished());
        delete other;
        QVERIFY(!secondWon);
        QTRY_COMPARE(activated.count(), 1);
    }

    void releasedGuardCanBeClaimedAgain()
    {
        QTemporaryDir dir;
        {
            SingleInstance first(QStringLiteral("Guard"), dir.path());
            QVERIFY(first.claim());
        }
        SingleInstance again(QStringLiteral("Guard"), dir.path());
        QVERIFY(again.claim());
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"

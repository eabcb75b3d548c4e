#pragma once
// File permissions do not stop root. A test that needs them to count runs
// its scope as the user "nobody" when it runs as root (real and effective
// ids; the saved ones stay root's, so they come back), and as itself
// otherwise.

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vxap::test {

class OrdinaryUser {
public:
    static constexpr unsigned kNobody = 65534;

    OrdinaryUser()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() != 0)
            return;
        if (::setresgid(kNobody, kNobody, 0) != 0)
            return;
        if (::setresuid(kNobody, kNobody, 0) != 0) {
            [[maybe_unused]] const int back = ::setresgid(0, 0, 0);
            return;
        }
        m_switched = true;
#endif
    }
    ~OrdinaryUser()
    {
#ifdef Q_OS_UNIX
        if (!m_switched)
            return;
        [[maybe_unused]] const int user = ::setresuid(0, 0, 0);
        [[maybe_unused]] const int group = ::setresgid(0, 0, 0);
#endif
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // True when the scope really runs without root's rights.
    static bool ordinary()
    {
#ifdef Q_OS_UNIX
        return ::geteuid() != 0;
#else
        return true;
#endif
    }

private:
    bool m_switched = false;
};

} // namespace vxap::test

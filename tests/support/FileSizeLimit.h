#pragma once

#include <QtGlobal>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

// While alive, this process cannot write any file past `bytes`: a write beyond fails with
// "File too large", the way a full disk refuses it. Processes started meanwhile inherit the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Past the limit the kernel raises SIGXFSZ, which would end the test instead of failing the write.
        std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            qFatal("cannot read the file size limit");
        rlimit limited = m_before;
        limited.rlim_cur = std::min(bytes, m_before.rlim_max);
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
            qFatal("cannot lower the file size limit");
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
};

#pragma once

#include <thread>

namespace quiv {

// Reads the system's font configuration (its files and its caches' index) on a worker while
// the window system starts, so that the first window's text does not wait for it: the toolkit's
// font database finds it read and takes it. For a program's start, before its application
// object; the end waits for the worker, which is long done by then.
class FontsAhead
{
public:
    FontsAhead();
    ~FontsAhead();
    FontsAhead(const FontsAhead &) = delete;
    FontsAhead &operator=(const FontsAhead &) = delete;

private:
    std::thread m_worker;
};

} // namespace quiv

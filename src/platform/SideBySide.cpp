/*
 * Starts one thread per part, joins them all, and then rethrows the fault of the lowest-numbered
 * part that threw.
 */
#include "platform/SideBySide.h"

#include <QtCore/QThread>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

void RunSideBySide(int parts, const std::function<void(int part)> &work)
{
    // One slot per part lets the threads write without a lock; a negative count gives no slots and
    // no threads.
    std::vector<std::exception_ptr> faults(static_cast<size_t>(std::max(parts, 0)));
    {
        std::vector<std::thread> threads;
        // Should starting a thread fail, those already started are waited for all the same.
        struct Join
        {
            std::vector<std::thread> &threads;
            ~Join()
            {
                for (std::thread &t : threads)
                    t.join();
            }
        } join {threads};
        for (int part = 0; part < parts; ++part) {
            threads.emplace_back([&work, &faults, part] {
                // An exception leaving a thread's function would end the whole program.
                try {
                    work(part);
                } catch (...) {
                    faults[size_t(part)] = std::current_exception();
                }
            });
        }
    }
    for (const std::exception_ptr &fault : faults)
        if (fault) std::rethrow_exception(fault);
}

int SideBySideParts()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

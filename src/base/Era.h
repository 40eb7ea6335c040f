#pragma once

#include <QVarLengthArray>
#include <QtGlobal>

#include <memory>
#include <utility>

// The world an answer was asked in. Work that waits (a request to the engine or the hub) takes a
// mark of the eras it depends on before it waits and asks the mark afterwards whether that world
// still stands; when it does not, the answer is stale and must change nothing.
//
// An era ends when its owner starts a new one (a sign-out, an engine launch, a newer request of
// the same kind) and when its owner is destroyed: a mark never outlives the object it marks, so
// asking it after a wait is also the check that the owner still exists.
class Era {
public:
    class Mark {
    public:
        // True while every era marked is still the present one of its owner.
        bool current() const
        {
            for (const auto &[counter, value] : m_marks) {
                if (*counter != value)
                    return false;
            }
            return true;
        }
        // Marks both eras: current only while both are.
        Mark operator+(const Mark &other) const
        {
            Mark both = *this;
            both.m_marks.append(other.m_marks.cbegin(), other.m_marks.size());
            return both;
        }

    private:
        friend class Era;
        QVarLengthArray<std::pair<std::shared_ptr<const quint64>, quint64>, 2> m_marks;
    };

    Era() = default;
    Era(const Era &) = delete;
    Era &operator=(const Era &) = delete;
    // Every mark taken goes stale.
    ~Era() { *m_counter = ended; }

    Mark mark() const
    {
        Mark mark;
        mark.m_marks.append({m_counter, *m_counter});
        return mark;
    }
    // Starts a new era: every mark taken before is stale from now on.
    void advance() { ++*m_counter; }
    // A new era and its mark: the newest request of a kind is the only one whose answer counts.
    Mark next()
    {
        advance();
        return mark();
    }

private:
    static constexpr quint64 ended = ~quint64(0);
    std::shared_ptr<quint64> m_counter = std::make_shared<quint64>(0);
};

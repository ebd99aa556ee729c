#pragma once
// The PostgreSQL server of a benchmark program that runs on one: a throwaway cluster of
// the program's own, durable as a real one, made on first use and gone at exit.
#include "throwawayserver.h"

#include <QtGlobal>

namespace quendra::bench {

inline test::ThrowawayServer& server()
{
    static test::ThrowawayServer s(test::ThrowawayServer::Durability::Durable);
    if (!s.ok())
        qFatal("no PostgreSQL server: %s", qPrintable(s.error()));
    return s;
}

} // namespace quendra::bench

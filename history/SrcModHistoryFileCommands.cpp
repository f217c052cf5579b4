/*
 * Steps the busy flags through a conversion: after Busy, JobStarted and Free, saving is enabled,
 * but loading waits for a Free with no job open.
 */
#include "SrcModHistoryFileCommands.h"

void SrcModHistoryFileCommands::Busy()
{
    m_loadBusy = true;
    m_saveBusy = true;
    m_jobOpen = false;
}

void SrcModHistoryFileCommands::JobStarted()
{
    if (m_loadBusy)
        m_jobOpen = true;
}

void SrcModHistoryFileCommands::Free()
{
    m_saveBusy = false;
    if (m_jobOpen)
        m_jobOpen = false;
    else
        m_loadBusy = false;
}

void SrcModHistoryFileCommands::FreeAll()
{
    m_loadBusy = false;
    m_saveBusy = false;
    m_jobOpen = false;
}

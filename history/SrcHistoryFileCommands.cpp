/*
 * Keeps three flags in step: a Free after JobStarted closes the job and clears only m_saveBusy,
 * while a Free with no job open clears m_loadBusy too.
 */
#include "SrcHistoryFileCommands.h"

void SrcHistoryFileCommands::Busy()
{
    m_loadBusy = true;
    m_saveBusy = true;
    m_jobOpen = false;
}

void SrcHistoryFileCommands::JobStarted()
{
    if (m_loadBusy)
        m_jobOpen = true;
}

void SrcHistoryFileCommands::Free()
{
    m_saveBusy = false;
    if (m_jobOpen)
        m_jobOpen = false;
    else
        m_loadBusy = false;
}

void SrcHistoryFileCommands::FreeAll()
{
    m_loadBusy = false;
    m_saveBusy = false;
    m_jobOpen = false;
}

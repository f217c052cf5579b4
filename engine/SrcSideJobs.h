#pragma once

// Jobs side by side on this machine: one a processor, each running on its own, at most 32.
int SrcProcessorSideJobs();

// How many jobs of the kind (SrcJobKind), of at most channels channels, run at once on this
// machine unless a conversion is told otherwise (SetSideJobs), before memory is counted.
int SrcDefaultSideJobs(int kind, int channels);

// For tests: the jobs at once of PCM sources from now on; 0 restores the machine's own.
void SrcSetDefaultSideJobs(int jobs);

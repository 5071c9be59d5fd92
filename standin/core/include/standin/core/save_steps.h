#pragma once
// A test switch: the process ends as kill -9 would end it at one step of its saves, so that a test
// sees what a save cut short at that very point leaves on disk. The steps: a file's temporary made,
// a file put in its place, and each step of a folder commit (its record, each file kept aside, put
// or removed, the commit done, its bookkeeping cleared).

namespace standin {

// The process ends at the `step`-th save step from now on (1 is the next one); 0 disarms.
void EndProcessAtSaveStep(unsigned step);
// Called at each step of a save; ends the process when it is the armed one.
void SaveStep();

}

// Ensembles across the ranks of an MPI job (OpenMPI or any MPI-3 library). Rank 0 reads the
// inputs, sends the setup to every rank, hands out members on demand (a work queue: a rank
// asks for more when its threads run low, so slow members never hold up the others) and
// writes the results in member order; every rank, rank 0 included, runs its members on its
// own threads. Only each process's main thread calls MPI (MPI_THREAD_FUNNELED).
//
// Waiting is done by polling with short sleeps rather than in blocking MPI calls, which spin
// on a core in most MPI libraries: rank 0's coordinating thread and each rank's messenger
// thread then cost nothing beside the model's threads.
#pragma once

#include <memory>

#include "study/memberexecutor.h"

namespace tesmo {

class MpiSession {
  public:
    // True when this process was started by an MPI launcher (mpirun, or srun with PMI/PMIx).
    static bool Launched();

    // MPI_Init_thread; std::runtime_error when the library gives less than FUNNELED.
    MpiSession(int* argc, char*** argv);
    // Rank 0 tells the other ranks to stop waiting for work; then MPI_Finalize.
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    int Rank() const { return rank_; }
    int Size() const { return size_; }

    // On ranks other than 0: runs the members of every ensemble rank 0 starts, until rank 0
    // ends the session. Returns the exit status.
    int ServeRankZero();

    // On rank 0: the executor that spreads members over every rank.
    MemberExecutor& Executor();

  private:
    int rank_ = 0;
    int size_ = 1;
    std::unique_ptr<MemberExecutor> executor_;
};

}  // namespace tesmo

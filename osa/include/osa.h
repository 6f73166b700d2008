/* The system layer: the only place where the stack touches the operating
 * system. Every stack process calls OSAInit before anything else and OSAClose
 * as often as OSAInit succeeded. */
#ifndef OSA_H
#define OSA_H

#include "plxtypes.h"

PLX_BEGIN_C

/* Handles of threads, semaphores, mutexes and events. NULL means "not created"
 * for synchronisation objects; a thread handle of OSA_INVALID_HANDLE means the
 * thread could not be started. */
typedef void* OSA_HANDLE;
#define OSA_INVALID_HANDLE ((OSA_HANDLE)(intptr_t)-1)

/* A private mutex: a cheap recursive lock of one process, OSA_INVALID_HANDLE
 * when it could not be created. */
typedef void* OSA_PRIVATE_MUTEX;

/* Wait results and the "no limit" time. */
#define OSA_WAIT_OK 0u
#define OSA_WAIT_TIMEOUT 1u
#define OSA_WAIT_FAILED 2u
#define OSA_INFINITE 0x7FFFFFFF

/* Resource counters read with OSAGetStatus. */
enum {
    OSA_STAT_PIPE_BUFFERS = 0,
    OSA_STAT_PIPE_OCTETS = 1,
    OSA_STAT_HEAP_BLOCKS = 2,
    OSA_STAT_HEAP_OCTETS = 3,
    OSA_STAT_THREADS = 4,
    OSA_STAT_PRIVATE_MUTEXES = 5,
    OSA_STAT_MUTEXES = 6,
    OSA_STAT_SEMAPHORES = 7,
    OSA_STAT_EVENTS = 8,
    OSA_STAT_PIPE_SIGNALS = 9,
    OSA_STAT_CLIENT_PIPES = 10,
    OSA_STAT_SERVER_PIPES = 11,
    OSA_STAT_COUNT = 12
};

/* Log levels of OSALogMessage; OSA_LOG_DEBUG writes nothing. */
enum {
    OSA_LOG_EMERGENCY = 0,
    OSA_LOG_ERROR = 1,
    OSA_LOG_WARNING = 2,
    OSA_LOG_INFO = 3,
    OSA_LOG_DEBUG = 4
};

/* Runs on the new thread; its argument is the one given to OSACreateThread. */
typedef void (*OSA_THREAD_FUNC)(void* arg);

PLX_EXPORT BOOLEAN OSAInit(void);
PLX_EXPORT BOOLEAN OSAClose(void);
PLX_EXPORT uint32_t OSAGetStatus(uint32_t index);

PLX_EXPORT void* OSAAlloc(uint32_t size);
PLX_EXPORT BOOLEAN OSAFree(void* block);

PLX_EXPORT OSA_HANDLE OSACreateThread(OSA_THREAD_FUNC func, void* arg);
PLX_EXPORT BOOLEAN OSATerminateThread(OSA_HANDLE thread);
PLX_EXPORT uint32_t OSAWaitForThread(OSA_HANDLE thread, int32_t ms);

PLX_EXPORT int32_t OSAFPClassify(double value);
PLX_EXPORT BOOLEAN OSAGenerateSpecFPValue(uint32_t kind, double* value);

PLX_EXPORT OSA_HANDLE OSACreateSemaphore(int32_t initial);
PLX_EXPORT BOOLEAN OSADeleteSemaphore(OSA_HANDLE sem);
PLX_EXPORT uint32_t OSAWaitForSemaphore(OSA_HANDLE sem, int32_t ms);
PLX_EXPORT BOOLEAN OSAReleaseSemaphore(OSA_HANDLE sem, int32_t count);

PLX_EXPORT OSA_HANDLE OSACreateMutex(void);
PLX_EXPORT BOOLEAN OSADeleteMutex(OSA_HANDLE mutex);
PLX_EXPORT uint32_t OSAWaitForMutex(OSA_HANDLE mutex, int32_t ms);
PLX_EXPORT BOOLEAN OSAReleaseMutex(OSA_HANDLE mutex);

PLX_EXPORT OSA_HANDLE OSACreateEvent(BOOLEAN signalled);
PLX_EXPORT BOOLEAN OSADeleteEvent(OSA_HANDLE event);
PLX_EXPORT uint32_t OSAWaitForEvent(OSA_HANDLE event, int32_t ms);
PLX_EXPORT BOOLEAN OSASignalEvent(OSA_HANDLE event);

PLX_EXPORT OSA_PRIVATE_MUTEX OSACreatePrivateMutex(void);
PLX_EXPORT BOOLEAN OSADeletePrivateMutex(OSA_PRIVATE_MUTEX mutex);
PLX_EXPORT BOOLEAN OSAWaitForPrivateMutex(OSA_PRIVATE_MUTEX mutex);
PLX_EXPORT BOOLEAN OSAReleasePrivateMutex(OSA_PRIVATE_MUTEX mutex);

/* Configuration values below the service's Parameters key; paths use '\'. */
PLX_EXPORT BOOLEAN OSAReadLong(const char* path, int32_t* value, int32_t def);
PLX_EXPORT BOOLEAN OSAWriteLong(const char* path, int32_t value);
PLX_EXPORT BOOLEAN OSAReadString(const char* path, char* buf, uint32_t* size, const char* def);
PLX_EXPORT BOOLEAN OSAReadMultiString(const char* path, char* buf, uint32_t* size,
                                      const char* def);
PLX_EXPORT BOOLEAN OSAWriteString(const char* path, const char* value);
PLX_EXPORT BOOLEAN OSAWriteMultiString(const char* path, const char* value);
PLX_EXPORT BOOLEAN OSADeleteKey(const char* path);

PLX_EXPORT void OSALogMessage(int32_t level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
/* As OSALogMessage, for lines that outside input can repeat at will: at most
 * a few lines of one format a second, the count of those left out written
 * before the next line of that format. */
PLX_EXPORT void OSALogLimited(int32_t level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
PLX_EXPORT void OSAPanic(const char* function, const char* format, ...)
    __attribute__((noreturn, format(printf, 2, 3)));

/* Pipe buffers are handled by the address of their data. */
PLX_EXPORT void* OSAAllocPipeBuf(uint32_t size);
PLX_EXPORT uint32_t OSAFreePipeBuf(void* buf);
PLX_EXPORT void* OSAGetNextPipeBuffer(void* buf);
PLX_EXPORT void* OSASetNextPipeBuffer(void* buf, void* next);
PLX_EXPORT uint32_t OSAGetDataSize(void* buf);
PLX_EXPORT void OSASetDataSize(void* buf, uint32_t size);
PLX_EXPORT uint32_t OSAGetAllocSize(void* buf);

typedef struct OSA_SRV_PIPE OSA_SRV_PIPE;
typedef struct OSA_CLI_PIPE OSA_CLI_PIPE;
typedef struct OSA_PIPE_SIG OSA_PIPE_SIG;

/* Events of a server pipe object, wanted and reported by OSASrvPipePoll. */
enum {
    OSA_PIPE_EV_READY = 1,  /* listener: a client connected; connection: a message is ready */
    OSA_PIPE_EV_IDLE = 2,   /* connection: no write in progress */
    OSA_PIPE_EV_BROKEN = 4  /* connection: broken, no further I/O */
};

typedef struct OSA_POLL_ENTRY {
    OSA_SRV_PIPE* pipe;
    uint16_t wanted;
    uint16_t result;
} OSA_POLL_ENTRY;

PLX_EXPORT OSA_SRV_PIPE* OSACreateSrvPipe(const char* name);
PLX_EXPORT OSA_SRV_PIPE* OSASrvPipeAccept(OSA_SRV_PIPE* listener);
PLX_EXPORT void* OSASrvPipeRead(OSA_SRV_PIPE* conn);
PLX_EXPORT BOOLEAN OSASrvPipeWrite(OSA_SRV_PIPE* conn, void* buf);
PLX_EXPORT BOOLEAN OSASrvPipeClose(OSA_SRV_PIPE* pipe);
/* The longest frame a listener's connections accept; a longer one closes the
 * connection before anything is allocated for it. */
PLX_EXPORT BOOLEAN OSASrvPipeSetMaxFrame(OSA_SRV_PIPE* listener, uint32_t max_octets);
/* The process id of the connection's peer as the kernel saw it connect; -1
 * when unknown. */
PLX_EXPORT int32_t OSASrvPipePeerProcess(OSA_SRV_PIPE* conn);

PLX_EXPORT OSA_PIPE_SIG* OSAPipeSigCreate(void);
PLX_EXPORT BOOLEAN OSAPipeSigUp(OSA_PIPE_SIG* sig);
PLX_EXPORT int32_t OSAPipeSigDown(OSA_PIPE_SIG* sig);
PLX_EXPORT int32_t OSASrvPipePoll(OSA_POLL_ENTRY* entries, uint32_t count, OSA_PIPE_SIG* sig,
                                  int32_t ms);

PLX_EXPORT OSA_CLI_PIPE* OSACliPipeConnect(const char* name);
PLX_EXPORT void* OSACliPipeRead(OSA_CLI_PIPE* pipe);
PLX_EXPORT BOOLEAN OSACliPipeWrite(OSA_CLI_PIPE* pipe, void* buf);
PLX_EXPORT BOOLEAN OSACliPipeClose(OSA_CLI_PIPE* pipe);
/* The longest frame the pipe accepts from its server; a read that meets a
 * longer one fails (errno EMSGSIZE) before anything is allocated for it, and
 * the pipe stays broken. */
PLX_EXPORT BOOLEAN OSACliPipeSetMaxFrame(OSA_CLI_PIPE* pipe, uint32_t max_octets);

PLX_EXPORT void* OSAOpenDl(const char* file);
PLX_EXPORT void* OSAGetProcAddress(void* module, const char* name);
PLX_EXPORT int32_t OSACloseDl(void* module);

/* The first IPv4 address (network order) of an interface that is up and is
 * not the loopback; FALSE when there is none. */
PLX_EXPORT BOOLEAN OSAGetHostAddress(uint32_t* ip);

PLX_END_C

#endif

/* SPDX-License-Identifier: MIT */
/* The mail columns of the file managers, read as inbox-list reads them:
 * a C interface that the file managers' extensions load (through ctypes),
 * over the platform's attribute reading and inbox-list's decoding.
 *
 * The texts of a message come as one buffer that holds, in the order of
 * enum InboxColumn, each column's text followed by a NUL. A file that is
 * no mail message (its BEOS:TYPE is not text/x-email), a folder, a link, a
 * pipe, a device or a file that is gone has no texts. */
#ifndef INTEGRATIONS_INBOX_COLUMNS_H
#define INTEGRATIONS_INBOX_COLUMNS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum InboxColumn {
  INBOX_COLUMN_FROM,    /* MAIL:from, encoded words decoded */
  INBOX_COLUMN_SUBJECT, /* MAIL:subject, encoded words decoded */
  INBOX_COLUMN_WHEN,    /* MAIL:when as local "YYYY-MM-DD HH:MM", "-" for none */
  INBOX_COLUMN_STATUS,  /* MAIL:status */
  INBOX_COLUMN_COUNT
};

/* Reads the columns of the file at `path` at once, in the caller's
 * thread. Returns 1 and stores in *texts a buffer of *size bytes (to be
 * given to inbox_columns_free) for a mail message; returns 0 and stores
 * NULL and 0 for anything else. */
int inbox_columns_read(const char* path, char** texts, size_t* size);

/* Releases what inbox_columns_read or inbox_columns_queue_take stored;
 * NULL is allowed. */
void inbox_columns_free(char* texts);

/* Reads on threads of their own, so that no read holds up the caller's
 * main loop, nor a file system's slow answer any other work of the
 * caller's: requests go in with a ticket of the caller's choice, answers
 * come out in the order they are done. */
typedef struct InboxColumnsQueue InboxColumnsQueue;

/* A queue with `readers` threads (at least 1); NULL when no thread could
 * be started. */
InboxColumnsQueue* inbox_columns_queue_new(unsigned readers);

/* A descriptor that is readable while answers wait to be taken, for the
 * caller's main loop to watch. It belongs to the queue. */
int inbox_columns_queue_fd(const InboxColumnsQueue* queue);

/* Asks for the columns of `path`; returns at once. */
void inbox_columns_queue_submit(InboxColumnsQueue* queue, const char* path, uint64_t ticket);

/* Takes one answer: returns 1 with its ticket and what inbox_columns_read
 * would have stored in *texts and *size, or 0 when none waits. */
int inbox_columns_queue_take(InboxColumnsQueue* queue, uint64_t* ticket, char** texts,
                             size_t* size);

/* Stops the threads once the reads under way are done, and frees the
 * queue with the answers not taken. */
void inbox_columns_queue_free(InboxColumnsQueue* queue);

#ifdef __cplusplus
}
#endif

#endif /* INTEGRATIONS_INBOX_COLUMNS_H */

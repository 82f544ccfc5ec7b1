/* A stand-in for the user's service manager on a real session bus: it owns
 * org.freedesktop.systemd1, records every StartTransientUnit call it gets
 * and answers it, as the manager does, with a job, or with an error.
 *
 *   scope_recorder RECORD [refuse|silent|ERROR.NAME]
 *
 * RECORD gets "ready" once the name is owned, then per call:
 *   call <n>
 *   unit <name>, mode <mode>, pid <n> (one per PID), description <text>,
 *   property <name> (every property, in order), auxiliary <count>,
 *   signature <body signature>, autostart 0|1
 * values escaped (\\ \n \t), each call flushed whole.
 * "refuse" answers org.freedesktop.systemd1.UnitExists, a name with a dot
 * that error; "silent" answers nothing, as a manager that hangs. */
#define _GNU_SOURCE
#include <dbus/dbus.h>
#include <stdio.h>
#include <string.h>

/* Values escaped as tests/helpers/helper_record.h reads them. */
static void recordEscaped(FILE* out, const char* key, const char* value) {
  fprintf(out, "%s ", key);
  for (const char* c = value; *c; ++c) {
    if (*c == '\\' || *c == '\n' || *c == '\t') fputc('\\', out);
    fputc(*c == '\n' ? 'n' : *c == '\t' ? 't' : *c, out);
  }
  fputc('\n', out);
}

static void recordNumber(FILE* out, const char* key, unsigned long value) {
  fprintf(out, "%s %lu\n", key, value);
}

/* a(sv): each property's name, and the PIDs and Description values. */
static void recordProperties(FILE* out, DBusMessageIter* array) {
  DBusMessageIter entry;
  dbus_message_iter_recurse(array, &entry);
  while (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRUCT) {
    DBusMessageIter field, variant;
    const char* name = "";
    dbus_message_iter_recurse(&entry, &field);
    dbus_message_iter_get_basic(&field, &name);
    recordEscaped(out, "property", name);
    dbus_message_iter_next(&field);
    dbus_message_iter_recurse(&field, &variant);
    if (strcmp(name, "PIDs") == 0 && dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_ARRAY) {
      DBusMessageIter pids;
      dbus_message_iter_recurse(&variant, &pids);
      while (dbus_message_iter_get_arg_type(&pids) == DBUS_TYPE_UINT32) {
        dbus_uint32_t pid = 0;
        dbus_message_iter_get_basic(&pids, &pid);
        recordNumber(out, "pid", pid);
        dbus_message_iter_next(&pids);
      }
    }
    if (strcmp(name, "Description") == 0 && dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
      const char* text = "";
      dbus_message_iter_get_basic(&variant, &text);
      recordEscaped(out, "description", text);
    }
    dbus_message_iter_next(&entry);
  }
}

static void recordCall(FILE* out, DBusMessage* call, unsigned long number) {
  DBusMessageIter args;
  recordNumber(out, "call", number);
  recordEscaped(out, "signature", dbus_message_get_signature(call));
  recordNumber(out, "autostart", dbus_message_get_auto_start(call) ? 1 : 0);
  if (dbus_message_iter_init(call, &args)) {
    const char* text = "";
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&args, &text);
      recordEscaped(out, "unit", text);
    }
    dbus_message_iter_next(&args);
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&args, &text);
      recordEscaped(out, "mode", text);
    }
    dbus_message_iter_next(&args);
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) recordProperties(out, &args);
    dbus_message_iter_next(&args);
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
      DBusMessageIter auxiliary;
      unsigned long count = 0;
      dbus_message_iter_recurse(&args, &auxiliary);
      while (dbus_message_iter_get_arg_type(&auxiliary) != DBUS_TYPE_INVALID) {
        ++count;
        dbus_message_iter_next(&auxiliary);
      }
      recordNumber(out, "auxiliary", count);
    }
  }
  fflush(out);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* answer = argc > 2 ? argv[2] : "job";
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (!bus) {
    fprintf(stderr, "scope_recorder: %s\n", error.message);
    return 1;
  }
  if (dbus_bus_request_name(bus, "org.freedesktop.systemd1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    fprintf(stderr, "scope_recorder: the name is taken\n");
    return 1;
  }
  FILE* out = fopen(argv[1], "a");
  if (!out) return 1;
  fputs("ready\n", out);
  fflush(out);
  unsigned long calls = 0;
  while (dbus_connection_read_write(bus, -1)) {
    DBusMessage* message;
    while ((message = dbus_connection_pop_message(bus)) != NULL) {
      if (dbus_message_is_method_call(message, "org.freedesktop.systemd1.Manager", "StartTransientUnit")) {
        recordCall(out, message, ++calls);
        DBusMessage* reply = NULL;
        if (strcmp(answer, "refuse") == 0) {
          reply = dbus_message_new_error(message, "org.freedesktop.systemd1.UnitExists",
                                         "Unit app-tarvo-x.scope already exists.");
        } else if (strchr(answer, '.') != NULL) {
          reply = dbus_message_new_error(message, answer, "No such process");
        } else if (strcmp(answer, "silent") != 0) {
          char job[64];
          const char* path = job;
          snprintf(job, sizeof job, "/org/freedesktop/systemd1/job/%lu", calls);
          reply = dbus_message_new_method_return(message);
          dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
        }
        if (reply) {
          dbus_connection_send(bus, reply, NULL);
          dbus_message_unref(reply);
        }
      }
      dbus_message_unref(message);
    }
  }
  return 0;
}

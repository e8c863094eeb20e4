// Holds the browser's own process to its allowed places with the Linux kernel's Landlock.
#pragma once

// Restricts this process, and all it starts from now on, to the places the browser needs, as far
// as the running kernel can. Call before any thread exists: threads that run already stay free.
// On a kernel without Landlock the browser runs as before, and one log line says so.
void confineProcess();

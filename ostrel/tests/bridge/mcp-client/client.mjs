// Lists and calls the turn's tools through `ostrel bridge`, as an agent program would, and
// prints what it saw as one JSON object. Arguments: the ostrel program, the turn's socket.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [program, socket] = process.argv.slice(2);
const transport = new StdioClientTransport({ command: program, args: ["bridge", socket], stderr: "inherit" });
const client = new Client({ name: "ostrel-check", version: "1.0.0" });
await client.connect(transport);
const listed = await client.listTools();
const read = await client.callTool({ name: "read", arguments: { path: "hello.txt" } });
const missing = await client.callTool({ name: "read", arguments: { path: "../outside" } });
const [a, b] = await Promise.all([
  client.callTool({ name: "shell", arguments: { command: "sleep 0.3; echo slow" } }),
  client.callTool({ name: "list", arguments: {} }),
]);
await client.ping();
console.log(JSON.stringify({
  server: client.getServerVersion(),
  tools: listed.tools.map((t) => t.name),
  readSchema: listed.tools[0].inputSchema,
  read,
  missing,
  slow: a.content[0].text,
  list: b.content[0].text,
}));
await client.close();

trace(0.1 + 0.2); trace(1 / 3); trace(Math.PI); trace(1e21); trace(123456789012345680);

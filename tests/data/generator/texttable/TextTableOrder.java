// Test tool: prints the enumeration order that java.util.Hashtable gives for lists of keys, as
// the independent reference for the C++ text-keyed table (velumo's kvtexttable).
//
// Input (ISO-8859-1), one case a line: a stated capacity or "-" for the default, a tab, then the
// keys in insertion order separated by "|" (empty keys allowed). Output: one line per case,
// the keys in enumeration order separated by "|". With "--cpp" each line is printed as a C++
// table row {capacity, keys, expected} with non-ASCII characters as octal escapes.
//
//   java TextTableOrder.java cases.txt [--cpp]
import java.io.*;
import java.nio.charset.StandardCharsets;
import java.nio.file.*;
import java.util.*;

public class TextTableOrder {
    static List<String> split(String s) {
        List<String> out = new ArrayList<>();
        int start = 0;
        for (int i = 0; i <= s.length(); i++) {
            if (i == s.length() || s.charAt(i) == '|') {
                out.add(s.substring(start, i));
                start = i + 1;
            }
        }
        return out;
    }

    static String cpp(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c >= 32 && c < 127) b.append(c);
            else b.append(String.format("\\%03o", (int) c));
        }
        return b.append('"').toString();
    }

    public static void main(String[] args) throws IOException {
        boolean asCpp = args.length > 1 && args[1].equals("--cpp");
        PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), true, "ISO-8859-1");
        for (String line : Files.readAllLines(Paths.get(args[0]), StandardCharsets.ISO_8859_1)) {
            int tab = line.indexOf('\t');
            String capacity = line.substring(0, tab);
            String keys = line.substring(tab + 1);
            Hashtable<String, Integer> table = capacity.equals("-")
                ? new Hashtable<>() : new Hashtable<>(Integer.parseInt(capacity));
            int n = 0;
            for (String k : split(keys)) table.put(k, n++);
            StringJoiner order = new StringJoiner("|");
            for (Enumeration<String> e = table.keys(); e.hasMoreElements();) order.add(e.nextElement());
            if (asCpp) out.println("    {" + cpp(capacity) + ", " + cpp(keys) + ", " + cpp(order.toString()) + "},");
            else out.println(order);
        }
    }
}
